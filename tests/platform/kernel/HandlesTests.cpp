// The handle table behind CloseHandle, and the module table behind
// GetModuleFileNameW / GetModuleHandleW / GetProcAddressW.
#include <gtest/gtest.h>
#include <windows.h>

#include <kernel/Environment.h>
#include <kernel/Utf.h>

namespace {

// Exercises the handle table with small kernel objects, then the module table with made-up
// programs. register_handle takes ownership of an object and gives a HANDLE, object_from_handle
// looks it up by kind, and CloseHandle destroys it; the live count held by reference here shows
// when that happens. Modules are registered in order, and the value returned serves as the
// HMODULE. Each module test unregisters its programs, since the table outlives a single test.
class Counted : public Kernel::KernelObject {
public:
    explicit Counted(int& live)
        : m_live(live)
    {
        ++m_live;
    }
    ~Counted() override { --m_live; }

private:
    // A reference to the test's own counter, which must therefore outlive every object counting in
    // it.
    int& m_live;
};

// Carries nothing; it exists so that a lookup under the wrong type can be tried on a valid handle.
class Other : public Kernel::KernelObject { };

TEST(CloseHandle, ClosesOnceAndRefusesUnknownHandles)
{
    int live = 0;
    HANDLE handle = Kernel::register_handle(std::make_unique<Counted>(live));
    EXPECT_NE(handle, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(live, 1);
    EXPECT_NE(Kernel::object_from_handle<Counted>(handle), nullptr);
    EXPECT_EQ(Kernel::object_from_handle<Other>(handle), nullptr); // another kind

    EXPECT_TRUE(CloseHandle(handle));
    // The count is back to zero as soon as CloseHandle returns, so the object is destroyed within
    // the call.
    EXPECT_EQ(live, 0);
    EXPECT_EQ(Kernel::object_from_handle<Counted>(handle), nullptr);

    // The last entry is a readable address that was never registered. A handle has to be looked up
    // in the table, not followed as a pointer.
    struct {
        char const* name;
        HANDLE handle;
    } const refused[] = {
        { "closed twice", handle },
        { "null", nullptr },
        { "INVALID_HANDLE_VALUE", INVALID_HANDLE_VALUE },
        { "made up", reinterpret_cast<HANDLE>(0x12345678) },
        { "an address", reinterpret_cast<HANDLE>(&live) },
    };
    for (auto const& c : refused) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(c.handle)) << c.name;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_HANDLE)) << c.name;
    }
}

TEST(CloseHandle, HandlesAreNeverReused)
{
    int live = 0;
    HANDLE first = Kernel::register_handle(std::make_unique<Counted>(live));
    // The first object is gone before the second is made, so a handle taken from an object's
    // address could come out the same.
    CloseHandle(first);
    HANDLE second = Kernel::register_handle(std::make_unique<Counted>(live));
    EXPECT_NE(first, second);
    // The stale handle must not reach the newer object; the close after it succeeds only if the
    // second is still open.
    EXPECT_FALSE(CloseHandle(first));
    EXPECT_TRUE(CloseHandle(second));
}

// An object whose destruction closes another handle: the table must not
// hold its lock while destroying.
class Owner : public Kernel::KernelObject {
public:
    explicit Owner(HANDLE inner)
        : m_inner(inner)
    {
    }
    ~Owner() override { CloseHandle(m_inner); }

private:
    HANDLE m_inner;
};

TEST(CloseHandle, ADestructorMayCloseOtherHandles)
{
    int live = 0;
    HANDLE inner = Kernel::register_handle(std::make_unique<Counted>(live));
    HANDLE outer = Kernel::register_handle(std::make_unique<Owner>(inner));
    // Closing the outer handle runs ~Owner, which closes the inner one, which runs ~Counted. The
    // count reaching zero shows the whole chain ran.
    EXPECT_TRUE(CloseHandle(outer));
    EXPECT_EQ(live, 0);
}

TEST(Modules, FileNameAndHandleOfTheProgram)
{
    // Order matters: the program registered last is the one a null name stands for, so the shell
    // goes first.
    void* shell = Kernel::register_module({ u"\\Windows\\shell.exe", {} });
    void* program = Kernel::register_module({ u"\\Program Files\\Vantrel\\Vantrel.exe", {} });
    EXPECT_EQ(GetModuleHandleW(nullptr), static_cast<HMODULE>(program));
    // A bare file name matches without regard to case; a full path is accepted as well.
    EXPECT_EQ(GetModuleHandleW(u"vantrel.exe"), static_cast<HMODULE>(program));
    EXPECT_EQ(GetModuleHandleW(u"\\Windows\\shell.exe"), static_cast<HMODULE>(shell));
    EXPECT_EQ(GetModuleHandleW(u"missing.exe"), nullptr);

    WCHAR path[MAX_PATH];
    DWORD length = GetModuleFileNameW(static_cast<HMODULE>(program), path, MAX_PATH);
    EXPECT_EQ(Kernel::utf8_from_utf16(path), "\\Program Files\\Vantrel\\Vantrel.exe");
    // The length leaves out the terminator: 23 characters up to the last backslash and 11 for the
    // file name.
    EXPECT_EQ(length, 34u);
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, MAX_PATH), 34u); // NULL: the program

    WCHAR small[8];
    SetLastError(0);
    // A short buffer gets what fits: 7 characters and a terminator. The return value is then the
    // buffer size, 8, which marks the cut.
    EXPECT_EQ(GetModuleFileNameW(static_cast<HMODULE>(program), small, 8), 8u);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(Kernel::utf8_from_utf16(small), "\\Progra");

    Kernel::unregister_module(program);
    // With the later program gone, the null name falls back to the one registered before it.
    EXPECT_EQ(GetModuleHandleW(nullptr), static_cast<HMODULE>(shell));
    EXPECT_EQ(GetModuleFileNameW(static_cast<HMODULE>(program), path, MAX_PATH), 0u);
    EXPECT_EQ(Kernel::module_from_instance(program), nullptr);
    Kernel::unregister_module(shell);
}

// The system's module is found by its name as a CE program names it, and
// offers exactly the optional calls added to it; the program's own image
// exports nothing.
int WINAPI answer_call()
{
    return 42;
}

TEST(Modules, OptionalCallsOfTheSystemModule)
{
    Kernel::add_system_call(u"TestAnswer", reinterpret_cast<Kernel::SystemCall>(&answer_call));
    HMODULE system = GetModuleHandleW(u"coredll.dll");
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(GetModuleHandleW(u"CoreDll.DLL"), system);
    EXPECT_EQ(GetModuleHandleW(u"\\Windows\\coredll.dll"), system);
    WCHAR path[MAX_PATH];
    EXPECT_EQ(GetModuleFileNameW(system, path, MAX_PATH), 20u);
    EXPECT_EQ(Kernel::utf8_from_utf16(path), "\\Windows\\coredll.dll");

    using Answer = int(WINAPI*)();
    // Stored under the common SystemCall type, the pointer must be cast back to its real signature
    // before it is called.
    auto answer = reinterpret_cast<Answer>(GetProcAddressW(system, u"TestAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    struct Miss {
        char const* name;
        HMODULE module;
        LPCWSTR call;
        DWORD error;
    };
    void* program = Kernel::register_module({ u"\\Program Files\\Vantrel\\Vantrel.exe", {} });
    // The ordinal is a small number in place of a string pointer, so it has to be recognised
    // before anything reads it as text. An unknown module gives a different error from an unknown
    // call.
    Miss const misses[] = {
        { "a call the system lacks", system, u"NoSuchCall", ERROR_PROC_NOT_FOUND },
        { "names are case-sensitive", system, u"testanswer", ERROR_PROC_NOT_FOUND },
        { "by ordinal", system, reinterpret_cast<LPCWSTR>(uintptr_t(1)), ERROR_PROC_NOT_FOUND },
        { "the program exports nothing", static_cast<HMODULE>(program), u"TestAnswer", ERROR_PROC_NOT_FOUND },
        { "no such module", reinterpret_cast<HMODULE>(uintptr_t(0x7770000)), u"TestAnswer",
            ERROR_MOD_NOT_FOUND },
    };
    for (auto const& miss : misses) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddressW(miss.module, miss.call), nullptr) << miss.name;
        EXPECT_EQ(GetLastError(), miss.error) << miss.name;
    }
    EXPECT_EQ(GetModuleHandleW(nullptr), static_cast<HMODULE>(program)) << "the system is never the program";
    Kernel::unregister_module(program);
}

}
