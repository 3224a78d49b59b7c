// Shell folders: where the device keeps "My Documents" and the other
// special folders, as device paths.
#pragma once
#include <windef.h>

#define CSIDL_DESKTOP 0x0000
#define CSIDL_PROGRAMS 0x0002
#define CSIDL_PERSONAL 0x0005
#define CSIDL_FAVORITES 0x0006
#define CSIDL_STARTUP 0x0007
#define CSIDL_RECENT 0x0008
#define CSIDL_STARTMENU 0x000B
#define CSIDL_MYMUSIC 0x000D
#define CSIDL_DESKTOPDIRECTORY 0x0010
#define CSIDL_FONTS 0x0014
#define CSIDL_APPDATA 0x001A
#define CSIDL_WINDOWS 0x0024
#define CSIDL_PROGRAM_FILES 0x0026
#define CSIDL_MYPICTURES 0x0027

#ifndef RC_INVOKED

WINAPI_BEGIN

// Copies the folder's device path (no trailing backslash, e.g.
// "\My Documents") into lpszPath, which must hold MAX_PATH characters. With
// fCreate the folder is created when missing. FALSE for an unknown folder
// or when it cannot be created.
BOOL WINAPI SHGetSpecialFolderPathW(HWND hwndOwner, LPWSTR lpszPath, int nFolder, BOOL fCreate);

WINAPI_END

#endif // RC_INVOKED

#define SHGetSpecialFolderPath SHGetSpecialFolderPathW
