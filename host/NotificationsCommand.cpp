// `vantrel notifications [--device DIR] [--json]`: lists the user
// notifications registered on a device (handle, application, arguments,
// type, start and end, title, text, and what the device did with them),
// reading its object store without changing it, beside a running device
// too.
#include "HostCommand.h"

#include <TerminalText.h>

#include <kernel/Utf.h>
#include <notify/NotificationStore.h>
#include <objectstore/ObjectStore.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

namespace {

// Turns the stored type number into the word shown in both output forms; a number outside 1 to 4
// is shown as "unknown" and does not stop the listing.
char const* type_name(uint32_t type)
{
    switch (type) {
    case 1:
        return "event";
    case 2:
        return "time";
    case 3:
        return "period";
    case 4:
        return "classic-time";
    default:
        return "unknown";
    }
}

// Writes the fields as they are stored, with no time zone and no conversion, for example
// "2012-03-05T09:00:00". snprintf cuts off at the buffer's size, so odd field values cannot run
// past it.
std::string time_text(Kernel::CivilTime const& time)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02d", time.year, time.month, time.day,
        time.hour, time.minute, time.second);
    return buffer;
}

// A missing text becomes a bare null, so a reader of the JSON can tell it from an empty string,
// which is quoted.
std::string json_string(std::optional<std::u16string> const& text)
{
    if (!text)
        return "null";
    return Export::json_string(Kernel::utf8_from_utf16(*text));
}

// Program data shown on a terminal: control characters are written as
// escapes so a text cannot drive the terminal.
std::string plain_string(std::optional<std::u16string> const& text)
{
    if (!text)
        return "(none)";
    return Export::terminal_text(Kernel::utf8_from_utf16(*text));
}

// Writes the array by hand. `first` decides the separator before each entry and the ending: no
// entries give "[]", while two give one object per line with a comma after the first and the
// bracket on a line of its own.
void print_json(std::vector<Notify::Notification> const& notifications, std::ostream& out)
{
    out << "[";
    bool first = true;
    for (auto const& n : notifications) {
        out << (first ? "\n" : ",\n");
        first = false;
        out << "  {\"handle\": " << n.handle << ", \"application\": " << json_string(n.trigger.application)
            << ", \"arguments\": " << json_string(n.trigger.arguments) << ", \"type\": \""
            << type_name(n.trigger.type) << "\", \"event\": " << n.trigger.event << ", \"start\": \""
            << time_text(n.trigger.start) << "\", \"end\": \"" << time_text(n.trigger.end) << "\"";
        // The user part is optional. Without it the same keys are written as null, so each entry
        // has the same set of fields and a reader need not test for missing ones.
        if (n.user) {
            out << ", \"title\": " << json_string(n.user->title)
                << ", \"text\": " << json_string(n.user->text)
                << ", \"sound\": " << json_string(n.user->sound)
                << ", \"actionFlags\": " << n.user->action_flags;
        } else {
            out << ", \"title\": null, \"text\": null, \"sound\": null, \"actionFlags\": null";
        }
        out << ", \"state\": \"" << Notify::state_name(n.state) << "\"}";
    }
    out << (first ? "]\n" : "\n]\n");
}

// Strings that come from programs go through plain_string before they reach the terminal. "(none)"
// stands both for a notification without a user part and for one whose title or text is not set;
// the JSON form likewise gives null for both.
void print_text(std::vector<Notify::Notification> const& notifications, std::ostream& out)
{
    if (notifications.empty()) {
        out << "no notifications registered\n";
        return;
    }
    for (auto const& n : notifications) {
        out << "notification " << n.handle << " (" << type_name(n.trigger.type) << ", "
            << Notify::state_name(n.state) << ")\n";
        out << "  application  " << plain_string(n.trigger.application) << "\n";
        out << "  arguments    " << plain_string(n.trigger.arguments) << "\n";
        out << "  start        " << time_text(n.trigger.start) << "\n";
        out << "  end          " << time_text(n.trigger.end) << "\n";
        out << "  title        " << (n.user ? plain_string(n.user->title) : "(none)") << "\n";
        out << "  text         " << (n.user ? plain_string(n.user->text) : "(none)") << "\n";
    }
}

// Collects the whole list before printing anything, so a failure leaves standard output empty.
// Errors go to standard error, which keeps the JSON fit for piping into another program.
int run_notifications(CommandLine const& line)
{
    if (!line.arguments.empty()) {
        std::cerr << "vantrel notifications: unexpected argument \"" << line.arguments.front() << "\"\n";
        return exit_usage;
    }
    std::filesystem::path folder = line.options.state_folder_path();
    if (!inspected_folder_usable("vantrel notifications", folder))
        return exit_failure;
    std::error_code error;
    std::filesystem::path file = ObjectStore::store_file_in(folder);
    std::vector<Notify::Notification> notifications;
    // A folder without a store file is not an error: the list stays empty, and the command prints
    // "[]" or "no notifications registered" and succeeds.
    if (std::filesystem::exists(file, error)) {
        std::string reason;
        if (!ObjectStore::open_read_only(file, &reason)) {
            std::cerr << "vantrel notifications: cannot read \"" << file.string() << "\": " << reason << "\n";
            return exit_failure;
        }
        auto all = Notify::all_notifications();
        // Closed before the result is examined, so the store is released on the failure path as
        // well as on success.
        ObjectStore::close();
        if (all.is_error()) {
            std::cerr << "vantrel notifications: cannot read the notifications of \"" << file.string()
                      << "\" (error " << all.error() << ")\n";
            return exit_failure;
        }
        notifications = std::move(all.value());
    }
    // An empty list is passed on like any other, because each form has its own way to show it.
    if (line.has("--json"))
        print_json(notifications, std::cout);
    else
        print_text(notifications, std::cout);
    return exit_success;
}

// The null value name makes --json a flag: the parser refuses "--json=x", and run_notifications
// only asks whether it is there.
HostCommand const notifications_command { "notifications", "list the registered user notifications",
    run_notifications, { { "--json", nullptr, "print JSON" } }, "notifications [--device DIR] [--json]" };

}
