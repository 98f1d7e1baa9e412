// GUID text, per-thread COM initialisation and the file-list data object.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/clipboard.h"
#include "platform/com.h"
#include "platform/dataobject.h"
#include "platform/dropfiles.h"
#include "platform/shellext.h"

namespace {

// A GUID in braces is 38 characters long, so 39 with the terminator is both the smallest buffer
// that works and the count returned. One slot fewer gives 0 instead of a cut-off text.
TEST(GuidText, RoundTripsInUpperCaseAndAcceptsEitherCase) {
  wchar_t text[39];
  ASSERT_EQ(StringFromGUID2(IID_IContextMenu3, text, 39), 39);
  EXPECT_STREQ(text, L"{BCFCE0A0-EC17-11D0-8D10-00A0C90F2719}");
  CLSID parsed;
  ASSERT_EQ(CLSIDFromString(L"{bcfce0a0-ec17-11d0-8d10-00a0c90f2719}", &parsed), NOERROR);
  EXPECT_TRUE(IsEqualGUID(parsed, IID_IContextMenu3));
  EXPECT_EQ(StringFromGUID2(IID_IUnknown, text, 38), 0) << "a buffer without room for the terminator";
}

// Each row breaks one rule of the form, so a parser that skips a single check fails on a row that
// names it.
TEST(GuidText, RefusesMalformedText) {
  const wchar_t* bad[] = {
      L"",
      L"BCFCE0A0-EC17-11D0-8D10-00A0C90F2719",     // no braces
      L"{BCFCE0A0-EC17-11D0-8D10-00A0C90F271}",    // one digit short
      L"{BCFCE0A0-EC17-11D0-8D10-00A0C90F27190}",  // one digit long
      L"{BCFCE0A0-EC17-11D0-8D1000A0C90F2719}",    // missing dash
      L"{BCFCE0A0-EC17-11D0-8D10-00A0C90F27G9}",   // not hex
      L"{BCFCE0A0-EC17-11D0-8D10-00A0C90F2719}x",  // trailing text
  };
  for (const wchar_t* text : bad) {
    // Preset to a known GUID, so that a parser that writes its partial result before refusing is
    // caught below.
    CLSID parsed = IID_IUnknown;
    EXPECT_EQ(CLSIDFromString(text, &parsed), CO_E_CLASSSTRING) << text;
    EXPECT_TRUE(IsEqualGUID(parsed, IID_IUnknown)) << "left unchanged: " << text;
  }
  EXPECT_EQ(CLSIDFromString(nullptr, nullptr), E_INVALIDARG);
}

TEST(GuidText, NewGuidsAreVersion4AndDistinct) {
  std::set<std::wstring> seen;
  for (int i = 0; i < 100; ++i) {
    GUID guid;
    ASSERT_EQ(CoCreateGuid(&guid), S_OK);
    // The top four bits of Data3 hold the version and the top two bits of Data4[0] the variant,
    // which must be binary 10. The other bits may be anything.
    EXPECT_EQ(guid.Data3 >> 12, 4);
    EXPECT_EQ(guid.Data4[0] & 0xC0, 0x80);
    wchar_t text[39];
    StringFromGUID2(guid, text, 39);
    seen.insert(text);
  }
  // The set drops duplicates, so 100 entries mean that no two GUIDs had the same text.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(ComInitialisation, CountsPerThreadAndRefusesTheOtherModel) {
  // COM state belongs to a thread. A new one starts uninitialised whatever other tests did on the
  // main thread.
  std::thread([] {
    EXPECT_FALSE(IsComInitializedOnThisThread());
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // S_FALSE is a success that adds to the count, and needs its own CoUninitialize. The refused
    // call below adds nothing, so two calls balance the whole test.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
    std::thread([] { EXPECT_FALSE(IsComInitializedOnThisThread()); }).join();
    CoUninitialize();
    EXPECT_TRUE(IsComInitializedOnThisThread()) << "the second initialisation still holds";
    CoUninitialize();
    EXPECT_FALSE(IsComInitializedOnThisThread());
  }).join();
}

// The one request the data object serves. The refusal test changes a single field of it at a time,
// so each error code has one cause.
FORMATETC DropFormat() {
  FORMATETC format;
  format.cfFormat = CF_HDROP;
  format.tymed = TYMED_HGLOBAL;
  return format;
}

TEST(FileListDataObject, GivesEachPathAsCfHdropInAFreshBlock) {
  const std::vector<std::wstring> paths = {L"/tmp/照片 1.png", L"/tmp/folder", L"/tmp/with \"quote\""};
  IDataObject* data = CreateFileListDataObject(paths);
  // The second round runs after the first block has been released, so it fails if GetData hands
  // out the same block again.
  for (int round = 0; round < 2; ++round) {
    FORMATETC format = DropFormat();
    STGMEDIUM medium;
    ASSERT_EQ(data->GetData(&format, &medium), S_OK);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_HGLOBAL));
    auto drop = static_cast<HDROP>(medium.hGlobal);
    // The index 0xFFFFFFFF asks for the number of files instead of a name.
    ASSERT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), paths.size());
    for (UINT i = 0; i < paths.size(); ++i) {
      wchar_t name[MAX_PATH];
      DragQueryFileW(drop, i, name, MAX_PATH);
      EXPECT_EQ(name, paths[i]);
    }
    // The caller owns the medium that GetData filled and must release it in each round.
    ReleaseStgMedium(&medium);
    EXPECT_EQ(medium.tymed, static_cast<DWORD>(TYMED_NULL));
  }
  // Zero shows that neither GetData call left a reference to the object behind.
  EXPECT_EQ(data->Release(), 0u);
}

TEST(FileListDataObject, RefusesOtherFormatsAndInterfaces) {
  IDataObject* data = CreateFileListDataObject({L"/tmp/a"});
  FORMATETC text = DropFormat();
  text.cfFormat = CF_UNICODETEXT;
  FORMATETC stream = DropFormat();
  stream.tymed = TYMED_ISTREAM;
  STGMEDIUM medium;
  EXPECT_EQ(data->GetData(&text, &medium), DV_E_FORMATETC);
  EXPECT_EQ(data->GetData(&stream, &medium), DV_E_TYMED);
  // Starts non-null, so the null expected after the refusal must have been written by
  // QueryInterface.
  void* object = &medium;
  EXPECT_EQ(data->QueryInterface(IID_IContextMenu, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  ASSERT_EQ(data->QueryInterface(IID_IUnknown, &object), S_OK);
  // The successful query added a second reference; giving it back leaves the creator's one.
  EXPECT_EQ(static_cast<IUnknown*>(object)->Release(), 1u);
  data->Release();
}

// A medium with an owner is released through the owner, never freed directly.
TEST(FileListDataObject, ReleaseStgMediumReleasesTheOwner) {
  IDataObject* owner = CreateFileListDataObject({});
  // Two references now exist, the test's and the medium's. ReleaseStgMedium gives back the second,
  // so the test's own Release reaches 0.
  owner->AddRef();
  STGMEDIUM medium;
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = reinterpret_cast<HGLOBAL>(0x1);  // would crash if freed
  medium.pUnkForRelease = owner;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(medium.pUnkForRelease, nullptr);
  EXPECT_EQ(owner->Release(), 0u) << "the medium's reference was given back";
}

}  // namespace
