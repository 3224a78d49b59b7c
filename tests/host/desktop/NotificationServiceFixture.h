// A private session bus (Debian's dbus-daemon, started here) and a small
// org.freedesktop.Notifications service of the test's own that records the
// calls, says what it can do as told, and invokes actions.
#pragma once

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace DesktopTest {

// A dbus-daemon of the test's own, for as long as the object lives.
class PrivateBus {
public:
    // Writes a bus configuration into a fresh folder, starts dbus-daemon on it and reads the
    // address that the daemon prints. A failed step throws nothing: it leaves m_address empty,
    // which is what the callers test for.
    PrivateBus()
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vantrel-bus-XXXXXX";
        if (!::mkdtemp(pattern))
            return;
        m_folder = pattern;
        std::string config = m_folder + "/bus.conf";
        if (FILE* file = std::fopen(config.c_str(), "w")) {
            // The socket is created inside the folder and so goes away with it. The policy lets
            // any client own any name, which the fake service needs to take the notification name.
            std::fprintf(file,
                "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                "<busconfig><type>session</type><listen>unix:dir=%s</listen>"
                "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n",
                m_folder.c_str());
            std::fclose(file);
        }
        int out[2];
        if (::pipe(out) != 0)
            return;
        m_pid = ::fork();
        // The child's standard output becomes the pipe, where --print-address=1 writes the
        // address. --nofork keeps the daemon in this very process, so m_pid stays the one to
        // signal and wait for. If the program cannot be run, _exit leaves without the cleanup that
        // belongs to the parent.
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            ::close(out[1]);
            ::execlp("dbus-daemon", "dbus-daemon", "--config-file", config.c_str(), "--print-address=1",
                "--nofork", "--nopidfile", nullptr);
            ::_exit(127);
        }
        ::close(out[1]);
        char buffer[512];
        std::string line;
        ssize_t got;
        // A read may bring only part of the line, so the pieces are joined until the newline. The
        // parent has closed its own write end, so a child that dies early ends the loop with a
        // read of 0 and does not leave it blocked.
        while (line.find('\n') == std::string::npos && (got = ::read(out[0], buffer, sizeof buffer)) > 0)
            line.append(buffer, size_t(got));
        ::close(out[0]);
        // Without a newline the address counts as not received and stays empty.
        if (auto end = line.find('\n'); end != std::string::npos)
            m_address = line.substr(0, end);
    }
    ~PrivateBus()
    {
        // The test for a positive pid matters: m_pid is -1 when nothing was started, and kill with
        // -1 would signal every process this user may signal. waitpid reaps the daemon, so it has
        // ended before its folder is removed.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder);
    }
    std::string const& address() const { return m_address; }

private:
    std::string m_folder;
    std::string m_address;
    pid_t m_pid { -1 };
};

// One recorded Notify call: the arguments as they arrived, with the category and urgency picked
// out of the hints, and the id the service answered with.
struct NotifyCall {
    uint32_t id;
    uint32_t replaces_id;
    std::string app_icon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    std::string category;
    int urgency; // -1 without the hint
    int expire_timeout;
};

// What the test's service says it can do, and where its ids start (a
// restarted service starts again).
struct ServiceOptions {
    // These two switch "actions" and "body-markup" in the GetCapabilities answer; "body" is
    // reported in either case.
    bool actions { true };
    bool body_markup { false };
    uint32_t first_id { 1 };
};

// org.freedesktop.Notifications for the test: records Notify and
// CloseNotification, and sends ActionInvoked and NotificationClosed.
class FakeNotificationService {
public:
    // Starts a thread with its own GLib context, and returns once that thread has tried to
    // connect, register the object and request the name. m_next_id starts one below first_id
    // because it is raised before each use: 40 is stored as 39, and the first notification gets
    // 40.
    explicit FakeNotificationService(std::string const& address, ServiceOptions options = {})
        : m_options(options)
        , m_next_id(options.first_id - 1)
    {
        m_context = g_main_context_new();
        m_loop = g_main_loop_new(m_context, FALSE);
        std::mutex ready_mutex;
        std::condition_variable ready_changed;
        bool ready = false;
        m_thread = std::thread([&, address] {
            // GDBus delivers an object's method calls on the context that was the thread's default
            // when the object was registered. The push therefore has to come first, or on_call
            // would wait for a loop that nobody runs here.
            g_main_context_push_thread_default(m_context);
            // A failed connection gives null. The thread then skips the setup but still runs the
            // loop, so the destructor has the same loop to end either way.
            m_connection = g_dbus_connection_new_for_address_sync(address.c_str(),
                GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT
                    | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            if (m_connection) {
                static GDBusInterfaceVTable const vtable { on_call, nullptr, nullptr, {} };
                GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(introspection, nullptr);
                // The object is registered before the name is requested, so a client that sees the
                // name appear finds a handler behind it.
                g_dbus_connection_register_object(m_connection, "/org/freedesktop/Notifications",
                    node->interfaces[0], &vtable, this, nullptr, nullptr);
                // The registration keeps its own reference to the interface description, so the
                // parsed node can be released.
                g_dbus_node_info_unref(node);
                GVariant* owned = g_dbus_connection_call_sync(m_connection, "org.freedesktop.DBus",
                    "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                    g_variant_new("(su)", "org.freedesktop.Notifications", 4u), G_VARIANT_TYPE("(u)"),
                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
                if (owned)
                    g_variant_unref(owned);
            }
            {
                std::lock_guard lock(ready_mutex);
                ready = true;
            }
            ready_changed.notify_all();
            g_main_loop_run(m_loop);
            if (m_connection) {
                // Closed here, so the bus gives the name up at once.
                g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
                g_object_unref(m_connection);
            }
            g_main_context_pop_thread_default(m_context);
        });
        std::unique_lock lock(ready_mutex);
        ready_changed.wait(lock, [&] { return ready; });
    }
    ~FakeNotificationService()
    {
        // The quit is posted to the service's context and runs on its thread. Called directly, it
        // would be lost if the loop had not started yet; as a queued source it waits for the loop.
        g_main_context_invoke(
            m_context,
            [](gpointer loop) {
                g_main_loop_quit(static_cast<GMainLoop*>(loop));
                return G_SOURCE_REMOVE;
            },
            m_loop);
        // The thread still uses the loop, the context and the connection until it ends, so the
        // join comes before the two unrefs.
        m_thread.join();
        g_main_loop_unref(m_loop);
        g_main_context_unref(m_context);
    }

    bool connected() const { return m_connection != nullptr; }

    // Waits until `count` Notify calls have come; true when they have. The
    // bound is generous: a loaded machine under the sanitizers is slow.
    bool wait_for_notifies(size_t count)
    {
        // The count is a total since the service started, not a number of new calls, so the wait
        // returns at once if they are already there. It gives false after 20 seconds.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_notifies.size() >= count; });
    }
    bool wait_for_closes(size_t count)
    {
        // Counts the CloseNotification calls in the same way.
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_closed.size() >= count; });
    }
    // Returns a copy made under the lock, because the service's thread may add to the list while
    // the test reads it.
    std::vector<NotifyCall> notifies()
    {
        std::lock_guard lock(m_mutex);
        return m_notifies;
    }
    std::vector<uint32_t> closed()
    {
        std::lock_guard lock(m_mutex);
        return m_closed;
    }

    // The id is not checked against the recorded calls, so a test can also send an action for a
    // notification that is closed or was never given out. With no destination the signal goes to
    // all who listen for it, and the flush sends it off before the return.
    void invoke_action(uint32_t id, std::string const& action)
    {
        g_dbus_connection_emit_signal(m_connection, nullptr, "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "ActionInvoked", g_variant_new("(us)", id, action.c_str()),
            nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }
    // Plays the user closing the notification. It leaves m_closed alone, which holds only the ids
    // the client itself asked to close.
    void close_by_user(uint32_t id)
    {
        g_dbus_connection_emit_signal(m_connection, nullptr, "/org/freedesktop/Notifications",
            "org.freedesktop.Notifications", "NotificationClosed", g_variant_new("(uu)", id, 2u), nullptr);
        g_dbus_connection_flush_sync(m_connection, nullptr, nullptr);
    }

private:
    // GDBus checks incoming calls against these signatures before on_call sees them, so the Notify
    // arguments here and the format string that unpacks them have to change together.
    static constexpr char const* introspection
        = "<node><interface name='org.freedesktop.Notifications'>"
          "<method name='Notify'><arg type='s' direction='in'/><arg type='u' direction='in'/><arg type='s' "
          "direction='in'/>"
          "<arg type='s' direction='in'/><arg type='s' direction='in'/><arg type='as' direction='in'/>"
          "<arg type='a{sv}' direction='in'/><arg type='i' direction='in'/><arg type='u' "
          "direction='out'/></method>"
          "<method name='CloseNotification'><arg type='u' direction='in'/></method>"
          "<method name='GetCapabilities'><arg type='as' direction='out'/></method>"
          "<method name='GetServerInformation'><arg type='s' direction='out'/><arg type='s' direction='out'/>"
          "<arg type='s' direction='out'/><arg type='s' direction='out'/></method>"
          "<signal name='ActionInvoked'><arg type='u'/><arg type='s'/></signal>"
          "<signal name='NotificationClosed'><arg type='u'/><arg type='u'/></signal>"
          "</interface></node>";

    // Runs on the service's thread. `data` is the object pointer given at registration, and what
    // the tests also read is changed only under m_mutex.
    static void on_call(GDBusConnection*, gchar const*, gchar const*, gchar const*, gchar const* method,
        GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data)
    {
        auto& self = *static_cast<FakeNotificationService*>(data);
        std::string name = method;
        if (name == "GetCapabilities") {
            GVariantBuilder capabilities;
            g_variant_builder_init(&capabilities, G_VARIANT_TYPE("as"));
            if (self.m_options.actions)
                g_variant_builder_add(&capabilities, "s", "actions");
            g_variant_builder_add(&capabilities, "s", "body");
            if (self.m_options.body_markup)
                g_variant_builder_add(&capabilities, "s", "body-markup");
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(as)", &capabilities));
        } else if (name == "GetServerInformation") {
            g_dbus_method_invocation_return_value(
                invocation, g_variant_new("(ssss)", "fake", "test", "1", "1.2"));
        } else if (name == "Notify") {
            gchar const *app, *icon, *summary, *body;
            guint32 replaces;
            GVariantIter* actions;
            GVariant* hints;
            gint32 expire;
            // The & strings point into `parameters` and are copied into the call below. The action
            // iterator and the hints are the caller's to release, which happens once each has been
            // read.
            g_variant_get(parameters, "(&su&s&s&sas@a{sv}i)", &app, &replaces, &icon, &summary, &body,
                &actions, &hints, &expire);
            // The id is filled in later under the lock, and the urgency stays -1 if no hint gives
            // one.
            NotifyCall call { 0, replaces, icon, summary, body, {}, {}, -1, expire };
            gchar* action;
            // The loop frees each string on its next pass, so the call has to keep a copy.
            while (g_variant_iter_loop(actions, "s", &action))
                call.actions.emplace_back(action);
            g_variant_iter_free(actions);
            gchar const* category = nullptr;
            // The found text points into the hints, so it is copied before they are released.
            if (g_variant_lookup(hints, "category", "&s", &category))
                call.category = category;
            guchar urgency = 0;
            // The lookup succeeds only for a hint of byte type; with another type the urgency
            // stays -1.
            if (g_variant_lookup(hints, "urgency", "y", &urgency))
                call.urgency = urgency;
            g_variant_unref(hints);
            {
                std::lock_guard lock(self.m_mutex);
                // A replacement keeps its id and uses up no new number: a first call gets 1, one
                // that replaces 1 gets 1 again, and the next new one gets 2.
                call.id = replaces ? replaces : ++self.m_next_id;
                self.m_notifies.push_back(call);
            }
            self.m_changed.notify_all();
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", call.id));
        } else if (name == "CloseNotification") {
            guint32 id;
            g_variant_get(parameters, "(u)", &id);
            {
                std::lock_guard lock(self.m_mutex);
                // Records the id as received, known or not, and sends no NotificationClosed signal
                // in return.
                self.m_closed.push_back(id);
            }
            self.m_changed.notify_all();
            g_dbus_method_invocation_return_value(invocation, nullptr);
        }
    }

    ServiceOptions m_options;
    GMainContext* m_context { nullptr };
    GMainLoop* m_loop { nullptr };
    GDBusConnection* m_connection { nullptr };
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<NotifyCall> m_notifies;
    std::vector<uint32_t> m_closed;
    uint32_t m_next_id;
};

}
