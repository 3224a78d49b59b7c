// The desktop notifier: a GMainContext on a thread of its own that holds a
// private connection to the session bus, calls Notify and
// CloseNotification, and listens for ActionInvoked, NotificationClosed and
// the service name's NameOwnerChanged. Calls from other threads are handed
// to that context with g_main_context_invoke, so no caller waits for the
// bus. What is wanted (the reminder in front) and what the service shows
// are kept apart, and one Notify at a time brings the second in line with
// the first.
#include "DesktopNotifier.h"

#include <gio/gio.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace Desktop {

namespace {

    constexpr char const* service = "org.freedesktop.Notifications";
    constexpr char const* object_path = "/org/freedesktop/Notifications";
    constexpr char const* interface = "org.freedesktop.Notifications";
    constexpr char const* category = "x-vantrel.reminder.due";
    constexpr guchar urgency_critical = 2;
    constexpr int call_timeout_ms = 5000;

    struct Action {
        char const* key;
        char const* label;
        ReminderAnswer answer;
    };
    // "default" is the click on the notification itself.
    constexpr Action actions[] = {
        { "default", "Show the phone", ReminderAnswer::ShowPage },
        { "dismiss", "Dismiss", ReminderAnswer::Dismiss },
        { "snooze-5", "Snooze 5 minutes", ReminderAnswer::SnoozeFiveMinutes },
        { "snooze-60", "Snooze 1 hour", ReminderAnswer::SnoozeOneHour },
        { "snooze-1440", "Snooze 1 day", ReminderAnswer::SnoozeOneDay },
    };

    bool is_snooze(ReminderAnswer answer)
    {
        return answer == ReminderAnswer::SnoozeFiveMinutes || answer == ReminderAnswer::SnoozeOneHour
            || answer == ReminderAnswer::SnoozeOneDay;
    }

    Action const* action_named(std::string const& key)
    {
        for (auto const& action : actions) {
            if (key == action.key)
                return &action;
        }
        return nullptr;
    }

}

bool session_bus_is_named()
{
    char const* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    // Without the variable, GIO looks for the user's bus socket here.
    char const* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime)
        return false;
    struct stat info { };
    std::string socket = std::string(runtime) + "/bus";
    // A plain file or a folder of that name does not count as a bus.
    return ::stat(socket.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

struct DesktopNotifier::State {
    std::function<void(uint64_t, ReminderAnswer)> answer;
    std::function<void(std::string const&)> say;
    GMainContext* context { nullptr };
    GMainLoop* loop { nullptr };
    std::thread thread;

    // The rest belongs to the notifier's thread.
    GDBusConnection* connection { nullptr };
    bool connection_failed { false };
    bool told_unavailable { false };
    bool stopping { false };
    guint subscriptions[3] {};
    // What the service in the name's current owner offers.
    bool body_markup { false };
    bool has_actions { false };

    // The reminder in front, to be shown.
    std::optional<DesktopReminder> wanted;
    // What the current owner shows, and its id there (0: nothing).
    std::optional<DesktopReminder> shown;
    uint32_t shown_id { 0 };
    // Closed by the user or the service: left on the phone, not sent again
    // until another reminder is in front or another service takes over.
    std::optional<uint64_t> put_away;
    // One Notify under way, with what it carries and the owner it went to.
    bool in_flight { false };
    DesktopReminder sending;
    uint64_t owner_generation { 0 };
    // An action can be dispatched before the reply that tells its id (the
    // service may send its signal first); it waits here for that reply.
    std::map<uint32_t, std::string> early_actions;
    // An id that no reply ever brings would stay in the map, so its size is bounded; once 16 wait,
    // further early actions are dropped.
    static constexpr size_t early_actions_kept = 16;

    void tell_unavailable(std::string const& why)
    {
        if (told_unavailable)
            return;
        told_unavailable = true;
        if (say)
            say("no desktop notification service (" + why + "); reminders go to the page only");
    }

    bool connect()
    {
        if (connection)
            return true;
        if (connection_failed)
            return false;
        GError* error = nullptr;
        gchar* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (address) {
            // A connection of our own: the shared one would end the process
            // when the bus goes away.
            connection = g_dbus_connection_new_for_address_sync(address,
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                    | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, &error);
            g_free(address);
        }
        if (!connection) {
            connection_failed = true;
            tell_unavailable(error ? error->message : "no session bus");
            if (error)
                g_error_free(error);
            return false;
        }
        subscriptions[0] = g_dbus_connection_signal_subscribe(connection, service, interface, "ActionInvoked",
            object_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_action, this, nullptr);
        subscriptions[1] = g_dbus_connection_signal_subscribe(connection, service, interface,
            "NotificationClosed", object_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_closed, this, nullptr);
        subscriptions[2] = g_dbus_connection_signal_subscribe(connection, "org.freedesktop.DBus",
            "org.freedesktop.DBus", "NameOwnerChanged", "/org/freedesktop/DBus", service,
            G_DBUS_SIGNAL_FLAGS_NONE, on_owner_changed, this, nullptr);
        read_capabilities();
        return true;
    }

    // Whether the body is markup decides how its text is escaped; whether
    // there are actions, what the notification offers.
    void read_capabilities()
    {
        body_markup = false;
        has_actions = false;
        GError* error = nullptr;
        GVariant* reply
            = g_dbus_connection_call_sync(connection, service, object_path, interface, "GetCapabilities",
                nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
        if (!reply) {
            tell_unavailable(error ? error->message : "it does not answer");
            g_clear_error(&error);
            return;
        }
        GVariantIter* capabilities = nullptr;
        g_variant_get(reply, "(as)", &capabilities);
        gchar* capability = nullptr;
        while (g_variant_iter_loop(capabilities, "s", &capability)) {
            if (g_str_equal(capability, "body-markup"))
                body_markup = true;
            if (g_str_equal(capability, "actions"))
                has_actions = true;
        }
        g_variant_iter_free(capabilities);
        g_variant_unref(reply);
    }

    void disconnect()
    {
        if (!connection)
            return;
        for (guint subscription : subscriptions)
            g_dbus_connection_signal_unsubscribe(connection, subscription);
        g_dbus_connection_flush_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        connection = nullptr;
    }

    // No callback is given, so the answer is dropped, error or not. Closing an id that the service
    // has already closed therefore does no harm.
    void close_notification(uint32_t id)
    {
        g_dbus_connection_call(connection, service, object_path, interface, "CloseNotification",
            g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, nullptr,
            nullptr);
    }

    struct NotifyCall {
        State* state;
        uint64_t generation;
    };

    GVariant* notify_arguments(DesktopReminder const& reminder, uint32_t replaces)
    {
        std::string body = reminder.body;
        if (!has_actions)
            body += (body.empty() ? "" : "\n") + std::string("Answer it on the phone's page.");
        gchar* text = body_markup ? g_markup_escape_text(body.c_str(), -1) : g_strdup(body.c_str());
        GVariantBuilder offered;
        g_variant_builder_init(&offered, G_VARIANT_TYPE("as"));
        if (has_actions) {
            for (auto const& action : actions) {
                if (!reminder.can_snooze && is_snooze(action.answer))
                    continue;
                g_variant_builder_add(&offered, "s", action.key);
                g_variant_builder_add(&offered, "s", action.label);
            }
        }
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("vantrel"));
        g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string(category));
        g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(urgency_critical));
        // A reminder stays until it is answered (expire timeout 0: never).
        GVariant* arguments = g_variant_new("(susssasa{sv}i)", "Vantrel", replaces, "vantrel",
            reminder.summary.c_str(), text, &offered, &hints, 0);
        g_free(text);
        return arguments;
    }

    // Brings what the service shows in line with what is wanted.
    void reconcile()
    {
        if (stopping || in_flight || !connect())
            return;
        if (!wanted) {
            if (shown_id)
                close_notification(shown_id);
            shown.reset();
            shown_id = 0;
            return;
        }
        if (put_away == wanted->handle || shown == wanted)
            return;
        in_flight = true;
        sending = *wanted;
        g_dbus_connection_call(connection, service, object_path, interface, "Notify",
            notify_arguments(sending, shown_id), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE,
            call_timeout_ms, nullptr, on_notified, new NotifyCall { this, owner_generation });
    }

    void show(DesktopReminder reminder)
    {
        if (!wanted || wanted->handle != reminder.handle)
            put_away.reset();
        wanted = std::move(reminder);
        reconcile();
    }

    void withdraw(uint64_t handle)
    {
        if (!wanted || wanted->handle != handle)
            return;
        wanted.reset();
        put_away.reset();
        reconcile();
    }

    // At the end: a Notify still under way is waited for (its call has a
    // timeout), so the notification it makes is withdrawn too.
    void withdraw_all()
    {
        stopping = true;
        wanted.reset();
        while (in_flight)
            g_main_context_iteration(context, TRUE);
        if (connection && shown_id)
            close_notification(shown_id);
        shown.reset();
        shown_id = 0;
    }

    static void on_notified(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* call = static_cast<NotifyCall*>(data);
        State& state = *call->state;
        bool current_owner = call->generation == state.owner_generation;
        delete call;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        state.in_flight = false;
        if (!reply) {
            if (current_owner) {
                state.tell_unavailable(error ? error->message : "no answer");
                // Whatever was shown may have been replaced or not: not named again.
                state.shown.reset();
                state.shown_id = 0;
                state.put_away = state.sending.handle;
            }
            g_clear_error(&error);
            state.reconcile();
            return;
        }
        uint32_t id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        // An id from a service that has gone is no id of the current one:
        // never closed, never matched; the reminder goes to the new one.
        if (!current_owner || !state.connection) {
            state.reconcile();
            return;
        }
        state.shown = state.sending;
        state.shown_id = id;
        if (state.stopping)
            return;
        auto early = state.early_actions.find(id);
        if (early != state.early_actions.end()) {
            std::string key = std::move(early->second);
            state.early_actions.clear();
            state.act(key);
        } else {
            state.early_actions.clear();
        }
        state.reconcile();
    }

    static void on_action(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
        GVariant* parameters, gpointer data)
    {
        auto& state = *static_cast<State*>(data);
        uint32_t id = 0;
        gchar const* key = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &key);
        if (state.stopping || !action_named(key))
            return;
        if (state.shown_id && id == state.shown_id) {
            state.act(key);
            return;
        }
        if (state.in_flight && state.early_actions.size() < early_actions_kept)
            state.early_actions[id] = key;
    }

    void act(std::string const& key)
    {
        auto const* action = action_named(key);
        if (!action || !shown)
            return;
        uint64_t handle = shown->handle;
        if (action->answer != ReminderAnswer::ShowPage) {
            // The service takes a notification away after an action; say so
            // in case it does not. The reminder's answer brings the next.
            close_notification(shown_id);
            shown.reset();
            shown_id = 0;
            put_away = handle;
        }
        if (answer)
            answer(handle, action->answer);
    }

    // Closed by the user or the service: the reminder stays on the phone.
    static void on_closed(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
        GVariant* parameters, gpointer data)
    {
        auto& state = *static_cast<State*>(data);
        uint32_t id = 0;
        uint32_t reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        if (!state.shown_id || id != state.shown_id)
            return;
        state.put_away = state.shown->handle;
        state.shown.reset();
        state.shown_id = 0;
    }

    // Another process owns the service now (or none does): its ids are not
    // ours to name, and what is wanted is sent to it afresh.
    static void on_owner_changed(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
        GVariant* parameters, gpointer data)
    {
        auto& state = *static_cast<State*>(data);
        gchar const* name = nullptr;
        gchar const* old_owner = nullptr;
        gchar const* new_owner = nullptr;
        g_variant_get(parameters, "(&s&s&s)", &name, &old_owner, &new_owner);
        if (!g_str_equal(name, service))
            return;
        ++state.owner_generation;
        state.shown.reset();
        state.shown_id = 0;
        state.put_away.reset();
        state.early_actions.clear();
        if (!*new_owner)
            return;
        state.read_capabilities();
        state.reconcile();
    }

    // Runs `work` on the notifier's thread.
    void invoke(std::function<void(State&)> work)
    {
        // The task owns its work. GLib calls the delete function below when the source is
        // destroyed, whether or not the task has run.
        auto* task = new std::pair<State*, std::function<void(State&)>>(this, std::move(work));
        // Tasks share one priority and so run in the order they were queued: a show followed by a
        // withdraw of the same handle stays in that order.
        g_main_context_invoke_full(
            context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                auto* task = static_cast<std::pair<State*, std::function<void(State&)>>*>(data);
                task->second(*task->first);
                return G_SOURCE_REMOVE;
            },
            task,
            [](gpointer data) { delete static_cast<std::pair<State*, std::function<void(State&)>>*>(data); });
    }
};

DesktopNotifier::DesktopNotifier(
    std::function<void(uint64_t, ReminderAnswer)> answer, std::function<void(std::string const&)> say)
    : m_state(std::make_unique<State>())
{
    // The callbacks are set before the thread starts, which is why it can read them without a
    // lock.
    m_state->answer = std::move(answer);
    m_state->say = std::move(say);
    m_state->context = g_main_context_new();
    m_state->loop = g_main_loop_new(m_state->context, FALSE);
    m_state->thread = std::thread([state = m_state.get()] {
        // GDBus delivers replies and signals to the context that is the thread's default when the
        // call or subscription is made. Without this they would go to the global context, which
        // this thread does not run.
        g_main_context_push_thread_default(state->context);
        g_main_loop_run(state->loop);
        state->withdraw_all();
        state->disconnect();
        // Replies still under way hold calls of ours: let them finish.
        while (g_main_context_iteration(state->context, FALSE)) { }
        g_main_context_pop_thread_default(state->context);
    });
}

DesktopNotifier::~DesktopNotifier()
{
    // Quitting from inside the loop matters: a direct g_main_loop_quit could come before the new
    // thread has entered g_main_loop_run and be lost.
    m_state->invoke([](State& state) { g_main_loop_quit(state.loop); });
    // The thread uses the loop and the context until its last line, so both are released only
    // after the join.
    m_state->thread.join();
    g_main_loop_unref(m_state->loop);
    g_main_context_unref(m_state->context);
}

void DesktopNotifier::show(DesktopReminder reminder)
{
    m_state->invoke([reminder = std::move(reminder)](State& state) { state.show(reminder); });
}

void DesktopNotifier::withdraw(uint64_t handle)
{
    m_state->invoke([=](State& state) { state.withdraw(handle); });
}

}
