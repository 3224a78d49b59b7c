// What the user is told when a backup fails or a restore finds a damaged
// file: the texts, and the message box that shows them.
#pragma once

#include <windows.h>

#include "Backup.h"
#include "Restore.h"

#define BACKUP_MESSAGE_CHARS 256

// Each writes the text for the outcome into text (cch wide characters) and
// returns TRUE, or returns FALSE when the outcome needs no message (a
// written backup, nothing to back up, a complete restore, no file).
BOOL backupMessageText(const BackupReport* report, WCHAR* text, size_t cch);
BOOL restoreMessageText(const RestoreReport* report, WCHAR* text, size_t cch);

// A modal error box over the active window, caption "Vantrel", OK only.
void showBackupMessage(LPCWSTR text);
