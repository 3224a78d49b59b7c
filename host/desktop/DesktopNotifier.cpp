// The desktop notifier: a GMainContext on a thread of its own that holds a
// private connection to the session bus, calls Notify and CloseNotification
// and listens for ActionInvoked. Calls from other threads are handed to that
// context with g_main_context_invoke, so no caller waits for the bus.
#include "DesktopNotifier.h"

#include <gio/gio.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>

namespace Desktop {

namespace {

    // Shows reminders over D-Bus and turns the buttons pressed on them into answers. Public calls
    // become tasks for one thread's GMainContext, where replies and signals are dispatched too, so
    // the maps need no lock. A handle is in pending while its Notify is under way, moves to shown
    // when the reply brings the notification's id, and leaves on a withdrawal, an action or a
    // close. The destructor ends the loop through the same queue, so tasks queued before it run
    // first.
    constexpr char const* service = "org.freedesktop.Notifications";
    constexpr char const* object_path = "/org/freedesktop/Notifications";
    constexpr char const* interface = "org.freedesktop.Notifications";
    constexpr char const* dismiss_action = "dismiss";
    constexpr char const* snooze_action = "snooze-5";
    constexpr int call_timeout_ms = 5000;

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

// GLib callbacks hold bare pointers to this object. The notifier's destructor joins the thread
// before the object is freed, which keeps those pointers good while the loop runs.
struct DesktopNotifier::State {
    std::function<void(uint64_t, ReminderAnswer)> answer;
    std::function<void(std::string const&)> say;
    GMainContext* context { nullptr };
    GMainLoop* loop { nullptr };
    std::thread thread;

    // The rest belongs to the notifier's thread.
    GDBusConnection* connection { nullptr };
    // Never cleared: after one failed attempt, later reminders give up at once instead of trying
    // the bus again.
    bool connection_failed { false };
    // Stays false when the service does not answer GetCapabilities; the body is then sent
    // unescaped.
    bool body_markup { false };
    bool told_unavailable { false };
    guint action_subscription { 0 };
    guint closed_subscription { 0 };
    std::map<uint64_t, uint32_t> shown; // reminder handle -> notification id
    std::map<uint64_t, int> pending; // Notify calls not answered yet
    // Only the presence of a handle counts here and in pending; the mapped values are not read.
    std::map<uint64_t, bool> withdrawn; // withdrawn while its Notify was pending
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

    // Blocks, but only the notifier's thread. It returns true even when the service does not
    // answer, because the connection stands and a later Notify may still succeed.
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
        // Covers both failures: without an address no connection was tried, and error still holds
        // the reason from the address lookup.
        if (!connection) {
            connection_failed = true;
            tell_unavailable(error ? error->message : "no session bus");
            if (error)
                g_error_free(error);
            return false;
        }
        // Subscribed before the first Notify goes out, so an action on it cannot come too early to
        // be heard.
        action_subscription = g_dbus_connection_signal_subscribe(connection, service, interface,
            "ActionInvoked", object_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_action, this, nullptr);
        closed_subscription = g_dbus_connection_signal_subscribe(connection, service, interface,
            "NotificationClosed", object_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_closed, this, nullptr);
        // Whether the body is markup decides how its text is escaped.
        GVariant* reply
            = g_dbus_connection_call_sync(connection, service, object_path, interface, "GetCapabilities",
                nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, &error);
        if (reply) {
            GVariantIter* capabilities = nullptr;
            g_variant_get(reply, "(as)", &capabilities);
            gchar* capability = nullptr;
            // The iterator frees the previous string on each round and the last one at the end.
            // Leaving the loop early would leak the current string.
            while (g_variant_iter_loop(capabilities, "s", &capability)) {
                if (g_str_equal(capability, "body-markup"))
                    body_markup = true;
            }
            g_variant_iter_free(capabilities);
            g_variant_unref(reply);
        } else {
            tell_unavailable(error ? error->message : "it does not answer");
            g_clear_error(&error);
        }
        return true;
    }

    void disconnect()
    {
        if (!connection)
            return;
        g_dbus_connection_signal_unsubscribe(connection, action_subscription);
        g_dbus_connection_signal_unsubscribe(connection, closed_subscription);
        // Calls are only queued when made; without the flush the CloseNotification calls of
        // withdraw_all() could be lost with the connection.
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

    // The user data of one Notify call: made in show() and deleted by on_notified(), which runs
    // once for each call.
    struct NotifyCall {
        State* state;
        uint64_t handle;
    };

    void show(uint64_t handle, std::string const& title, std::string const& text)
    {
        if (!connect())
            return;
        // A handle already shown or under way is left as it is, so a reminder reported twice gives
        // one notification; a new title or text for it is not sent.
        if (shown.contains(handle) || pending.contains(handle))
            return;
        // With markup "a < b" must go out as "a &lt; b"; a service without markup would show those
        // escapes literally. Both branches allocate with GLib, so one g_free serves both.
        gchar* body = body_markup ? g_markup_escape_text(text.c_str(), -1) : g_strdup(text.c_str());
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        // The list alternates key and label. The key comes back in ActionInvoked, the label is
        // what the user sees.
        g_variant_builder_add(&actions, "s", dismiss_action);
        g_variant_builder_add(&actions, "s", "Dismiss");
        g_variant_builder_add(&actions, "s", snooze_action);
        g_variant_builder_add(&actions, "s", "Snooze 5 minutes");
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("vantrel"));
        g_variant_builder_add(&hints, "{sv}", "category", g_variant_new_string("x-vantrel.reminder"));
        // A reminder stays until it is answered (expire timeout 0: never).
        GVariant* arguments = g_variant_new(
            "(susssasa{sv}i)", "Vantrel", 0u, "vantrel", title.c_str(), body, &actions, &hints, 0);
        // g_variant_new has copied the string. The arguments themselves are floating, and the call
        // below takes them over.
        g_free(body);
        // Until the reply comes this entry is the sole trace of the notification: withdraw() and
        // on_action() both look for it.
        pending[handle] = 1;
        g_dbus_connection_call(connection, service, object_path, interface, "Notify", arguments,
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, call_timeout_ms, nullptr, on_notified,
            new NotifyCall { this, handle });
    }

    void withdraw(uint64_t handle)
    {
        // There is no id to close by yet, so the wish is noted and on_notified() closes the
        // notification when its id arrives.
        if (pending.contains(handle)) {
            withdrawn[handle] = true;
            return;
        }
        auto found = shown.find(handle);
        if (found == shown.end())
            return;
        close_notification(found->second);
        shown.erase(found);
    }

    void withdraw_all()
    {
        for (auto const& [handle, id] : shown)
            close_notification(id);
        shown.clear();
    }

    static void on_notified(GObject* source, GAsyncResult* result, gpointer data)
    {
        auto* call = static_cast<NotifyCall*>(data);
        State& state = *call->state;
        uint64_t handle = call->handle;
        delete call;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        // Done before the result is looked at, so that a failed or timed-out Notify also frees the
        // handle to be shown again later.
        state.pending.erase(handle);
        bool was_withdrawn = state.withdrawn.erase(handle) > 0;
        if (!reply) {
            state.tell_unavailable(error ? error->message : "no answer");
            g_clear_error(&error);
            return;
        }
        uint32_t id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        if (was_withdrawn || !state.connection) {
            state.close_notification(id);
            // An action on a reminder that was withdrawn meanwhile gives no answer.
            state.early_actions.erase(id);
            return;
        }
        state.shown[handle] = id;
        auto early = state.early_actions.find(id);
        // For example, handle 7 is pending and ActionInvoked comes for id 42 with "dismiss": the
        // key waits under 42, and when the reply says 42 it is found here and handle 7 is
        // answered. The key is moved out before the erase, which would destroy the string that
        // act() reads.
        if (early != state.early_actions.end()) {
            std::string key = std::move(early->second);
            state.early_actions.erase(early);
            state.act(id, handle, key);
        }
    }

    // A linear search, since shown is keyed by handle. An id that is not ours gives nullopt, and
    // that is how signals about other programs' notifications are passed over.
    std::optional<uint64_t> handle_of(uint32_t id) const
    {
        for (auto const& [handle, shown_id] : shown) {
            if (shown_id == id)
                return handle;
        }
        return std::nullopt;
    }

    static void on_action(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
        GVariant* parameters, gpointer data)
    {
        auto& state = *static_cast<State*>(data);
        uint32_t id = 0;
        gchar const* action = nullptr;
        // "&s" borrows the string from parameters, so there is nothing to free.
        g_variant_get(parameters, "(u&s)", &id, &action);
        std::string key = action;
        if (key != dismiss_action && key != snooze_action)
            return; // a click on the body answers nothing
        auto handle = state.handle_of(id);
        if (!handle) {
            // An unknown id can be ours only while a Notify is unanswered. Otherwise it belongs to
            // another program or has been dealt with already.
            if (!state.pending.empty() && state.early_actions.size() < early_actions_kept)
                state.early_actions[id] = key;
            return;
        }
        state.act(id, *handle, key);
    }

    void act(uint32_t id, uint64_t handle, std::string const& key)
    {
        // Removed before the answer goes out, so a second signal for this id finds no handle, and
        // a withdraw() that follows from the answer has nothing left to close.
        shown.erase(handle);
        // The service takes a notification away after an action; say so in
        // case it does not.
        close_notification(id);
        if (answer)
            answer(
                handle, key == dismiss_action ? ReminderAnswer::Dismiss : ReminderAnswer::SnoozeFiveMinutes);
    }

    // Closed by the user or the service: the reminder stays on the phone.
    static void on_closed(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const*,
        GVariant* parameters, gpointer data)
    {
        auto& state = *static_cast<State*>(data);
        uint32_t id = 0;
        uint32_t reason = 0;
        g_variant_get(parameters, "(uu)", &id, &reason);
        // With the entry gone a later withdraw() sends no close for a dead id, and the handle can
        // be shown again.
        if (auto handle = state.handle_of(id))
            state.shown.erase(*handle);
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

void DesktopNotifier::show(uint64_t handle, std::string const& title, std::string const& text)
{
    // The copy of the strings is needed: the caller's may be gone by the time the task runs.
    m_state->invoke([=](State& state) { state.show(handle, title, text); });
}

void DesktopNotifier::withdraw(uint64_t handle)
{
    m_state->invoke([=](State& state) { state.withdraw(handle); });
}

}
