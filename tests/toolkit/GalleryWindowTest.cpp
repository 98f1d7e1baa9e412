// The gallery skin in a real window under a private X server, driven by real
// X input (xdotool): clicks, option groups, typing, a slider drag, a list row,
// and a modal dialog closed with Esc. The screenshot is kept for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DuiLib/UIlib.h"
#include "GallerySkin.h"
#include "XvfbSession.h"
#include "platform/win32.h"

using namespace DuiLib;
using namespace std::chrono_literals;

namespace {

// What the windows heard, for the driving thread to wait on.
class Journal {
 public:
  // Called from window code on the thread that runs the message loop, while the driving thread may
  // be waiting.
  void Add(const std::wstring& entry) {
    std::lock_guard<std::mutex> lock(m_lock);
    m_entries.push_back(entry);
    m_changed.notify_all();
  }
  // Searches the whole history, so an entry that arrived before the call counts at once and
  // nothing is missed between an input and its wait. It also means that a repeated entry is
  // satisfied by its first occurrence. Returns false if the entry has not come within the timeout,
  // 20 seconds by default.
  bool WaitFor(const std::wstring& entry, std::chrono::milliseconds timeout = 20000ms) {
    std::unique_lock<std::mutex> lock(m_lock);
    return m_changed.wait_for(lock, timeout, [&] {
      for (const auto& e : m_entries)
        if (e == entry) return true;
      return false;
    });
  }
  // Looks without waiting, for use once no more entries are expected.
  bool Has(const std::wstring& entry) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& e : m_entries)
      if (e == entry) return true;
    return false;
  }

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<std::wstring> m_entries;
};

class GalleryDialog : public WindowImplBase {
 public:
  explicit GalleryDialog(Journal& journal) : m_journal(journal) {}
  const wchar_t* GetWindowClassName() const override { return L"ToolkitGalleryDialog"; }
  CDuiString GetSkinFile() override { return L"dialog.xml"; }
  void InitWindow() override { m_journal.Add(L"dialog shown"); }
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override {
    if (wParam == VK_ESCAPE) {
      // The 42 becomes the return value of ShowModal, which the gallery window logs as "dialog
      // result 42".
      Close(42);
      return TRUE;
    }
    return FALSE;
  }

 private:
  Journal& m_journal;
};

// Runs on the thread of the message loop and writes what it hears to the journal, which must
// outlive it. The driving thread learns of progress by waiting for those entries.
class GalleryWindow : public WindowImplBase {
 public:
  explicit GalleryWindow(Journal& journal) : m_journal(journal) {}
  const wchar_t* GetWindowClassName() const override { return L"ToolkitGallery"; }
  CDuiString GetSkinFile() override { return L"gallery.xml"; }
  CControlUI* CreateControl(const wchar_t* className) override { return m_swatches.CreateControl(className); }

  void InitWindow() override {
    auto* notes = static_cast<CRichEditUI*>(m_pm.FindControl(L"red_notes")->GetInterface(L"RichEdit"));
    // Without ENM_CHANGE the rich edit sends no textchanged, and the driver's wait after typing
    // into it would time out.
    notes->SetEventMask(notes->GetEventMask() | ENM_CHANGE);
    auto* list = static_cast<CListUI*>(m_pm.FindControl(L"list_items")->GetInterface(L"List"));
    const wchar_t* rows[] = {L"第一行：苹果", L"第二行：香蕉", L"第三行：橙子", L"第四行：葡萄", L"第五行：西瓜"};
    for (const wchar_t* text : rows) {
      CDialogBuilder builder;
      // Passes this window as the builder's callback, so a row's layout could also use the custom
      // controls that CreateControl knows.
      CControlUI* row = builder.Create(L"listitem.xml", nullptr, this, &m_pm);
      if (!row) continue;
      list->Add(row);
      // Every row comes from the same layout and has a child called "row_text", so the search is
      // confined to this row; a search of the whole window could not tell them apart.
      m_pm.FindSubControlByName(row, L"row_text")->SetText(text);
    }
    for (const wchar_t* busy : {L"cnt_busy", L"cnt_gif"})
      static_cast<CCountdownUI*>(m_pm.FindControl(busy)->GetInterface(L"Countdown"))->Start();
  }

  void Notify(TNotifyUI& msg) override {
    // Entries have the form "type sender". An unnamed sender leaves the space at the end, which is
    // why the driver waits for "windowinit " with a trailing space.
    if (msg.pSender) m_journal.Add(msg.sType.str() + L" " + msg.pSender->GetName().str());
    if (msg.sType == L"valuechanged" && msg.pSender->GetName() == L"sld_zoom") {
      CDuiString text;
      // The doubled percent sign prints one, so a value of 120 shows as "120%".
      text.Format(L"%d%%", static_cast<CSliderUI*>(msg.pSender->GetInterface(L"Slider"))->GetValue());
      m_pm.FindControl(L"lbl_zoom")->SetText(text);
    }
    WindowImplBase::Notify(msg);
  }

  void OnClick(TNotifyUI& msg) override {
    CDuiString name = msg.pSender->GetName();
    m_journal.Add(L"OnClick " + name.str());
    auto* tabs = static_cast<CTabLayoutUI*>(m_pm.FindControl(L"tab_pages")->GetInterface(L"TabLayout"));
    if (name == L"btn_close") {
      Close(7);
    } else if (name == L"btn_page0") {
      tabs->SelectItem(0);
    } else if (name == L"btn_page1") {
      tabs->SelectItem(1);
    } else if (name == L"btn_dialog") {
      // The dialog can live on the stack because ShowModal returns only after it has closed. This
      // handler stays on the call stack until then, so the result is logged only once the dialog
      // is over.
      GalleryDialog dialog(m_journal);
      dialog.Create(m_hWnd, L"ToolkitGalleryDialog", WS_POPUP | WS_VISIBLE, WS_EX_TOOLWINDOW, 0, 0, 300, 200);
      dialog.CenterWindow();
      UINT result = dialog.ShowModal();
      m_journal.Add(L"dialog result " + std::to_wstring(result));
    }
  }

  void OnFinalMessage(HWND hWnd) override {
    WindowImplBase::OnFinalMessage(hWnd);
    // Ends the message loop the test is blocked in; without it the test would never get to join
    // its driver.
    PostQuitMessage(0);
  }

  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = WindowImplBase::HandleMessage(uMsg, wParam, lParam);
    // The toolkit's tip timer (0xFFF0) has shown the tip by the time it is handled.
    if (uMsg == WM_TIMER && wParam == 0xFFF0) m_journal.Add(L"tip timer");
    return result;
  }

  // The screen position of a control's centre, plus an offset.
  POINT ScreenPoint(const wchar_t* name, int dx = 0, int dy = 0) {
    // Control rectangles are relative to the window's client area, while xdotool moves the pointer
    // in screen coordinates.
    RECT rc = m_pm.FindControl(name)->GetPos();
    POINT pt{(rc.left + rc.right) / 2 + dx, (rc.top + rc.bottom) / 2 + dy};
    ClientToScreen(m_hWnd, &pt);
    return pt;
  }

 private:
  Journal& m_journal;
  gallery::SwatchCallback m_swatches;
};

std::string Num(long value) { return std::to_string(value); }

}  // namespace

// One X server for the test process; it goes after the last window, at exit.
testx::XvfbSession& Xvfb() {
  static testx::XvfbSession* session = new testx::XvfbSession;
  return *session;
}

TEST(GalleryWindow, ShowsEveryControlAndAnswersRealInput) {
  ASSERT_TRUE(Xvfb().Ok()) << "Xvfb did not start";
  // Has to come before Create, which loads gallery.xml out of this archive.
  gallery::UseGalleryArchive();
  Journal journal;
  auto* window = new GalleryWindow(journal);
  ASSERT_NE(window->Create(nullptr, L"ToolkitGallery", WS_POPUP | WS_VISIBLE, 0), nullptr);
  ASSERT_TRUE(window->GetSkinError().IsEmpty()) << testing::PrintToString(window->GetSkinError().str());
  window->CenterWindow();
  window->ShowWindow(true, true);
  CPaintManagerUI* manager = window->GetPaintManager();

  // Only the driving thread writes to this list, and the main thread reads it after the join, so
  // it needs no lock.
  std::vector<std::string> failures;
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  // The message loop occupies the main thread, so the input is produced on a second one. Most
  // steps send an input and then wait for the journal entry it should cause before going on, which
  // keeps a later click from overtaking an earlier one.
  std::thread driver([&] {
    using testx::ClickAt;
    expect(journal.WaitFor(L"windowinit "), "the window was painted");
    expect(testx::WaitUntilShown(window->GetHWND()), "the X server shows the window");
    expect(testx::Screenshot(window->GetHWND(), TOOLKIT_SCREENSHOT) == 0, "the screenshot was saved");

    ClickAt(window->ScreenPoint(L"btn_hello"));
    expect(journal.WaitFor(L"OnClick btn_hello"), "a click reaches OnClick with the button's name");

    ClickAt(window->ScreenPoint(L"opt_b"));
    expect(journal.WaitFor(L"selectchanged opt_b"), "the option group switches");
    expect(journal.WaitFor(L"unselected opt_a"), "the other option of the group lets go");

    ClickAt(window->ScreenPoint(L"edt_name"));
    testx::Run({"xdotool", "type", "abc"});
    expect(journal.WaitFor(L"textchanged edt_name"), "typing into the edit says textchanged");

    ClickAt(window->ScreenPoint(L"red_notes"));
    testx::Run({"xdotool", "type", "xy"});
    expect(journal.WaitFor(L"textchanged red_notes"), "typing into the rich edit says textchanged");

    auto* slider = static_cast<CSliderUI*>(manager->FindControl(L"sld_zoom")->GetInterface(L"Slider"));
    RECT thumb = slider->GetThumbRect();
    POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    ClientToScreen(window->GetHWND(), &grab);
    // The whole drag is one xdotool command, with the button held down from the first move to the
    // last.
    std::vector<std::string> drag{"xdotool", "mousemove", Num(grab.x), Num(grab.y), "mousedown", "1"};
    // Six moves of 12 pixels each take the thumb 72 pixels to the right of where it was grabbed.
    for (int step = 1; step <= 6; ++step)
      drag.insert(drag.end(), {"mousemove", Num(grab.x + step * 12), Num(grab.y)});
    drag.insert(drag.end(), {"mouseup", "1"});
    testx::Run(drag);
    expect(journal.WaitFor(L"valuechanged sld_zoom"), "dragging the slider says valuechanged");

    ClickAt(window->ScreenPoint(L"list_items", 0, 0));
    expect(journal.WaitFor(L"itemselect list_items"), "a list row click says itemselect");

    ClickAt(window->ScreenPoint(L"btn_page1"));
    expect(journal.WaitFor(L"tabselect tab_pages"), "the tab layout changes page");

    ClickAt(window->ScreenPoint(L"btn_dialog"));
    expect(journal.WaitFor(L"dialog shown"), "the modal dialog opened");
    HWND dialog = nullptr;
    // Keeps the handle as it polls. If the dialog never appears the handle stays null, which the
    // steps below check for before using it.
    testx::WaitUntil([&] { return (dialog = FindWindowW(L"ToolkitGalleryDialog", nullptr)) != nullptr; });
    // The key goes to the window the X server gives the focus: the dialog, once shown.
    expect(dialog && testx::WaitUntilShown(dialog), "the X server shows the dialog");
    if (dialog) ClickAt(testx::CentreOf(dialog));
    testx::Run({"xdotool", "key", "Escape"});
    // This entry is written after ShowModal has returned, so the steps that follow no longer have
    // the dialog in their way.
    expect(journal.WaitFor(L"dialog result 42"), "Esc closes the modal dialog with its result");

    // Resting on a button with a tip shows the tip in the picture below.
    POINT tip = window->ScreenPoint(L"btn_hello");
    // Only moves the pointer: the tip comes from resting on the button, not from a click.
    testx::Run({"xdotool", "mousemove", Num(tip.x), Num(tip.y)});
    expect(journal.WaitFor(L"tip timer"), "the tip shows");
    // The second picture shows the states the input left behind.
    testx::PresentNow(window->GetHWND());
    testx::Screenshot(window->GetHWND(), TOOLKIT_SCREENSHOT_AFTER);

    ClickAt(window->ScreenPoint(L"btn_close"));
    // If the click was not heard, the window is closed by message instead. Otherwise the loop
    // would keep running and the test would hang rather than fail.
    if (!journal.WaitFor(L"OnClick btn_close")) {
      failures.push_back("the close button closes the window");
      PostMessageW(window->GetHWND(), WM_CLOSE, 0, 0);
    }
  });
  CPaintManagerUI::MessageLoop();
  // The driver uses the window, the journal and the failure list, so it must have finished before
  // the window is deleted and the list is read.
  driver.join();
  delete window;
  for (const auto& failure : failures) ADD_FAILURE() << "not seen: " << failure;
  // The fallback WM_CLOSE writes no such entry, so this tells a close by the button from a forced
  // one.
  EXPECT_TRUE(journal.Has(L"OnClick btn_close"));
}
