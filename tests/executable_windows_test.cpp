// What fenedit.exe carries for Windows: a version resource with the program's version, and a
// manifest that asks for long paths and names the systems it is written for.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

namespace {

// Reads resources out of the built executable's file without running it. The first test copies the
// version block into a buffer and queries it there; the second maps the file as data and searches
// its manifest's text. Both take the path from FENEDIT_EXE, which must be a string literal, so
// that the L"" before it makes it wide.
TEST(WindowsExecutable, CarriesItsVersion) {
    const wchar_t* exe = L"" FENEDIT_EXE;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(exe, &ignored);
    ASSERT_GT(size, 0u) << FENEDIT_EXE;
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(exe, 0, size, info.data()));
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // Each 32-bit half packs two parts: 0x00010002 and 0x00030000 give "1.2.3". The fourth part,
    // the low word of dwFileVersionLS, is not compared.
    const std::string version = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(version, FENEDIT_VERSION_TEXT);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    wchar_t* text = nullptr;
    // 0409 is US English and 04B0 is code page 1200, Unicode, both in hex; strings filed under
    // another pair would not be found.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\StringFileInfo\\040904B0\\ProductVersion",
                               reinterpret_cast<void**>(&text), &length));
    EXPECT_EQ(std::wstring(text), L"" FENEDIT_VERSION_TEXT);
}

TEST(WindowsExecutable, ItsManifestAsksForLongPathsAndNamesTheSystems) {
    const HMODULE exe = LoadLibraryExW(L"" FENEDIT_EXE, nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(exe, nullptr) << FENEDIT_EXE;
    // Type 24 is RT_MANIFEST.
    const HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const HGLOBAL loaded = LoadResource(exe, found);
    ASSERT_NE(loaded, nullptr);
    // Copied by size, as resource data need not end in a null, and before FreeLibrary unmaps it.
    const std::string manifest(static_cast<const char*>(LockResource(loaded)),
                               SizeofResource(exe, found));
    FreeLibrary(exe);
    for (const char* wanted : {
             "<ws2:longPathAware>true</ws2:longPathAware>",
             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // Windows 10 and 11
             "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // Windows 7
             "level=\"asInvoker\"",
         }) {
        EXPECT_NE(manifest.find(wanted), std::string::npos) << wanted << " in\n" << manifest;
    }
}

}  // namespace
