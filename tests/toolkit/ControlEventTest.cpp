/*
 * Drives toolkit controls without a window: each test builds a layout from XML into a paint
 * manager, feeds it mouse or key events directly, and compares the notifications and control state
 * that follow. Panel is the shared fixture. Its Notify logs every notification it receives, which
 * Count and Types later filter by sender, and then passes it to an optional hook, so a test can
 * inspect or change controls while the notification is still being delivered. Clicks rely on
 * positions from the last layout pass, so a test that adds or removes controls has to lay out
 * again before it clicks by coordinate.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DuiLib/UIlib.h"
#include "platform/cairo_dc.h"
#include "platform/win32.h"

using namespace DuiLib;

namespace {

// Keeps the sender's name rather than its pointer, so an entry stays readable after the control
// has been removed, as happens to a list row below.
struct Heard {
  std::wstring type;
  std::wstring sender;
  WPARAM wParam;
};

// A window-less paint manager with a layout, a notification log and mouse and key helpers.
class Panel : public INotifyUI {
 public:
  // The layout pass at the end gives the controls their rectangles; until then there is nothing to
  // aim a click at. Its 400 by 300 area is the coordinate space of the literal points used in the
  // tests.
  explicit Panel(const wchar_t* xml) {
    CDialogBuilder builder;
    CControlUI* root = builder.Create(xml, nullptr, nullptr, &manager);
    EXPECT_NE(root, nullptr) << builder.GetLastErrorMessage().GetData();
    manager.AttachDialog(root);
    manager.AddNotifier(this);
    manager.LayoutRoot(RECT{0, 0, 400, 300});
  }
  void Notify(TNotifyUI& msg) override {
    // Logged before the hook runs, so a hook that removes the sender cannot affect the entry. A
    // notification without a sender is stored under an empty name.
    heard.push_back(Heard{msg.sType.str(), msg.pSender ? msg.pSender->GetName().str() : L"", msg.wParam});
    if (onNotify) onNotify(msg);
  }
  POINT Centre(const wchar_t* name) {
    // The name must exist in the layout, because the result is dereferenced directly. A control
    // spanning y 0 to 40 gives a centre of 20.
    const RECT& rc = manager.FindControl(name)->GetPos();
    return POINT{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  }
  void Click(POINT pt) {
    // A move comes before the press, the order in which a real pointer produces them.
    manager.DispatchMouse(UIEVENT_MOUSEMOVE, pt);
    manager.DispatchMouse(UIEVENT_BUTTONDOWN, pt);
    manager.DispatchMouse(UIEVENT_BUTTONUP, pt);
  }
  void Click(const wchar_t* name) { Click(Centre(name)); }
  void Type(const std::wstring& text) {
    // Sends characters only, to whichever control has the focus, so a test clicks the control
    // first. Backspace and return are sent separately as key-down events.
    for (wchar_t ch : text) manager.DispatchKey(UIEVENT_CHAR, ch);
  }
  std::vector<std::wstring> Types(const wchar_t* sender) const {
    std::vector<std::wstring> out;
    // Keeps the order of arrival, so a test can check a sequence; Count below ignores order.
    for (const auto& h : heard)
      if (h.sender == sender) out.push_back(h.type);
    return out;
  }
  int Count(const wchar_t* type, const wchar_t* sender) const {
    int count = 0;
    // The comparison is a bool, so it adds 1 when both type and sender match and 0 otherwise.
    for (const auto& h : heard) count += h.type == type && h.sender == sender;
    return count;
  }

  CPaintManagerUI manager;
  std::vector<Heard> heard;
  std::function<void(TNotifyUI&)> onNotify;
};

// GetInterface returns a void pointer, so the compiler cannot check the cast: T and interfaceName
// must be a matching pair, such as COptionUI with "Option".
template <typename T>
T* As(CPaintManagerUI& manager, const wchar_t* name, const wchar_t* interfaceName) {
  return static_cast<T*>(manager.FindControl(name)->GetInterface(interfaceName));
}

}  // namespace

TEST(ControlEvents, ButtonClicksOnReleaseInsideOnlyAndByKey) {
  Panel panel(L"<VerticalLayout><Button name='ok' height='40'/><Button name='off' height='40' enabled='false'/>"
              L"<Control name='rest'/></VerticalLayout>");
  panel.Click(L"ok");
  EXPECT_EQ(panel.Count(L"click", L"ok"), 1);
  // Pressed, then released elsewhere: no click.
  panel.manager.DispatchMouse(UIEVENT_BUTTONDOWN, panel.Centre(L"ok"));
  panel.manager.DispatchMouse(UIEVENT_MOUSEMOVE, panel.Centre(L"rest"));
  panel.manager.DispatchMouse(UIEVENT_BUTTONUP, panel.Centre(L"rest"));
  EXPECT_EQ(panel.Count(L"click", L"ok"), 1);
  // The disabled button gets the same move, press and release as the enabled one but must stay
  // silent.
  panel.Click(L"off");
  EXPECT_EQ(panel.Count(L"click", L"off"), 0);
  panel.manager.FindControl(L"ok")->SetFocus();
  panel.manager.DispatchKey(UIEVENT_KEYDOWN, 0x20);
  panel.manager.DispatchKey(UIEVENT_KEYDOWN, 0x0D);
  // One click from the mouse plus one each from space (0x20) and return (0x0D). Key-down alone is
  // enough; no key-up is sent.
  EXPECT_EQ(panel.Count(L"click", L"ok"), 3);
}

TEST(ControlEvents, TabMovesTheFocusAmongControlsThatTakeIt) {
  Panel panel(L"<VerticalLayout><Edit name='first' height='30'/><Label name='label' height='30'/>"
              L"<Button name='hidden' height='30' visible='false'/><Button name='off' height='30' enabled='false'/>"
              L"<RichEdit name='last' height='30'/></VerticalLayout>");
  // Gives an empty name when nothing has the focus, so a failed expectation prints a mismatch
  // instead of dereferencing null.
  auto focusName = [&] { return panel.manager.GetFocus() ? panel.manager.GetFocus()->GetName().str() : L""; };
  // With no focus yet, the step forward lands on the first control that takes it. The next one
  // passes over the label, the hidden button and the disabled button to reach "last", and the one
  // after that wraps round.
  panel.manager.SetNextTabControl();
  EXPECT_EQ(focusName(), L"first");
  panel.manager.DispatchKey(UIEVENT_KEYDOWN, 0x09);
  EXPECT_EQ(focusName(), L"last");
  panel.manager.DispatchKey(UIEVENT_KEYDOWN, 0x09);
  EXPECT_EQ(focusName(), L"first");
  // False steps backwards, and going back from the first control wraps to the last.
  panel.manager.SetNextTabControl(false);
  EXPECT_EQ(focusName(), L"last");
}

TEST(ControlEvents, OptionGroupKeepsOneSelectedAndClickSeesTheOldState) {
  Panel panel(L"<HorizontalLayout><Option name='a' group='g' selected='true'/><Option name='b' group='g'/>"
              L"<Option name='solo'/></HorizontalLayout>");
  auto* a = As<COptionUI>(panel.manager, L"a", L"Option");
  auto* b = As<COptionUI>(panel.manager, L"b", L"Option");
  // Starts as true so that the check below passes only if the hook really ran and found b not yet
  // selected.
  bool selectedDuringClick = true;
  panel.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender == b) selectedDuringClick = b->IsSelected();
  };
  panel.Click(L"b");
  EXPECT_FALSE(selectedDuringClick);
  EXPECT_TRUE(b->IsSelected());
  EXPECT_FALSE(a->IsSelected());
  // The exact sequence matters: click comes before selectchanged, which is why a click handler
  // still sees the old state.
  EXPECT_EQ(panel.Types(L"b"), (std::vector<std::wstring>{L"setfocus", L"click", L"selectchanged"}));
  EXPECT_EQ(panel.Count(L"unselected", L"a"), 1);
  panel.Click(L"b");  // a grouped option stays selected
  EXPECT_TRUE(b->IsSelected());
  // Still 1 from the first click: clicking the selected option again reports no change.
  EXPECT_EQ(panel.Count(L"selectchanged", L"b"), 1);
  panel.Click(L"solo");
  panel.Click(L"solo");  // an option without a group toggles
  EXPECT_FALSE(As<COptionUI>(panel.manager, L"solo", L"Option")->IsSelected());
  // "solo" is outside group g, so toggling it leaves the group's selection alone.
  EXPECT_TRUE(b->IsSelected());
}

TEST(ControlEvents, EditsFilterTypingAndReportChanges) {
  Panel panel(L"<VerticalLayout><Edit name='digits' height='30' numberonly='true' maxchar='4'/>"
              L"<Edit name='ro' height='30' readonly='true' text='fixed'/>"
              L"<Edit name='pw' height='30' password='true'/>"
              L"<RichEdit name='notes' height='80'/></VerticalLayout>");
  panel.Click(L"digits");
  // The letters are dropped, 1, 2, 3 and 4 fill the limit of four, and the final 5 is refused.
  // That makes four changes, so a refused character must not send textchanged.
  panel.Type(L"1a2b345");
  EXPECT_EQ(panel.manager.FindControl(L"digits")->GetText(), L"1234");
  EXPECT_EQ(panel.Count(L"textchanged", L"digits"), 4);
  panel.manager.DispatchKey(UIEVENT_KEYDOWN, 0x08);  // backspace
  EXPECT_EQ(panel.manager.FindControl(L"digits")->GetText(), L"123");
  panel.Click(L"ro");
  panel.Type(L"xyz");
  EXPECT_EQ(panel.manager.FindControl(L"ro")->GetText(), L"fixed");
  EXPECT_EQ(panel.Count(L"textchanged", L"ro"), 0);
  panel.Click(L"pw");
  panel.Type(L"密码");
  // The password setting must not alter what GetText returns: it gives the characters typed, not a
  // mask.
  EXPECT_EQ(panel.manager.FindControl(L"pw")->GetText(), L"密码");

  auto* notes = As<CRichEditUI>(panel.manager, L"notes", L"RichEdit");
  panel.Click(L"notes");
  panel.Type(L"ab");
  EXPECT_EQ(panel.Count(L"textchanged", L"notes"), 0);  // not without ENM_CHANGE
  // Added to the existing mask with OR so that the events already enabled stay enabled.
  notes->SetEventMask(notes->GetEventMask() | ENM_CHANGE);
  panel.Type(L"c");
  panel.manager.DispatchKey(UIEVENT_KEYDOWN, 0x0D);  // return starts a new line
  panel.Type(L"中");
  // One each for "c", the return key and "中"; "ab" was typed before the mask was changed and does
  // not count.
  EXPECT_EQ(panel.Count(L"textchanged", L"notes"), 3);
  // A line break is held as a single CR, so it takes up one text position.
  EXPECT_EQ(notes->GetText(), L"abc\r中");
  // The end of the range is exclusive: 1 to 3 covers positions 1 and 2 of "abc", which is "bc".
  notes->SetSel(1, 3);
  EXPECT_EQ(notes->GetSelText(), L"bc");
  notes->SetSelAll();
  EXPECT_EQ(notes->GetSelText(), L"abc\r中");
  // CR LF is folded into one CR on the way in, so positions in the control differ from positions
  // in the string passed to it.
  notes->SetText(L"x\r\ny");
  EXPECT_EQ(notes->GetText(), L"x\ry");
}

TEST(ControlEvents, HomeAndEndInAMultiLineEditKeepToTheLine) {
  Panel panel(L"<VerticalLayout><RichEdit name='notes' height='200' wordwrap='true'/></VerticalLayout>");
  auto* notes = As<CRichEditUI>(panel.manager, L"notes", L"RichEdit");
  panel.Click(L"notes");
  // Sets an empty selection at the starting position, sends the key and reads the selection back.
  // Equal start and end show that the key moved the caret without selecting anything.
  auto caretAfter = [&](long from, wchar_t key) {
    notes->SetSel(from, from);
    panel.manager.DispatchKey(UIEVENT_KEYDOWN, key);
    long start = 0, end = 0;
    notes->GetSel(start, end);
    EXPECT_EQ(start, end);
    return end;
  };
  // Positions: "abc" is 0 to 2 with its break at 3, "defgh" is 4 to 8 with its break at 9, and
  // "ij" is 10 and 11.
  notes->SetText(L"abc\rdefgh\rij");
  struct Case {
    long from;
    wchar_t key;
    long to;
  };
  // From 6, inside "defgh", Home goes to 4 and End to 9, just before the break. The last two cases
  // start where the key would take them and must stay put, not jump to a neighbouring line.
  for (const Case& c : {Case{6, VK_HOME, 4}, Case{6, VK_END, 9}, Case{1, VK_END, 3}, Case{11, VK_HOME, 10},
                        Case{4, VK_HOME, 4}, Case{9, VK_END, 9}}) {
    SCOPED_TRACE(c.from);
    EXPECT_EQ(caretAfter(c.from, c.key), c.to);
  }

  // One paragraph wrapped into several drawn lines: from the middle of it, Home goes to
  // the start of the drawn line (just after a space) and End to its end (the space it
  // was broken at), both inside the paragraph.
  std::wstring words;
  for (int i = 0; i < 60; ++i) words += L"word ";
  notes->SetText(words.c_str());
  // Sixty words of five characters make 300, so this is 152: two letters into the word that starts
  // at 150, and well away from both ends of the paragraph.
  const long middle = static_cast<long>(words.size() / 2) + 2;
  const long home = caretAfter(middle, VK_HOME), end = caretAfter(middle, VK_END);
  // Above 0 means Home stopped at a drawn line and did not run back to the start of the paragraph.
  EXPECT_GT(home, 0);
  EXPECT_LE(home, middle);
  EXPECT_EQ(words[home - 1], L' ');
  EXPECT_GE(end, middle);
  // The paragraph's last character is at 299, so a smaller end shows that End stopped at a wrap.
  EXPECT_LT(end, static_cast<long>(words.size()) - 1);
  EXPECT_EQ(words[end], L' ');
}

// A result of 75,000 lines (3 MB) is laid out a paragraph at a time as it is shown: a
// paint of unchanged text lays out nothing, scrolling lays out only what comes into view,
// and clicks and the caret still find their characters anywhere in it.
TEST(ControlEvents, LongRichEditTextIsLaidOutOnceAndOnlyWhereShown) {
  Panel panel(L"<VerticalLayout><RichEdit name='result' height='300' vscrollbar='true' wordwrap='true'/>"
              L"</VerticalLayout>");
  auto* result = As<CRichEditUI>(panel.manager, L"result", L"RichEdit");
  std::wstring text;
  for (int line = 0; line < 75000; ++line)
    text += L"第" + std::to_wstring(line) + L"行：识别结果的文字 recognised words 12345\r\n";
  result->SetText(text.c_str());
  // The image has the same size as the area laid out, so a paint covers the whole panel.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* cr = cairo_create(surface);
  HDC dc = CreateDcForCairo(cr);
  auto paint = [&] { panel.manager.Paint(dc, RECT{0, 0, 400, 300}); };
  paint();
  // The layout count is a running total that is not reset between paints, so the checks below
  // compare it with earlier readings.
  const int firstPaint = result->GetLayoutCount();
  EXPECT_LT(firstPaint, 50);  // a screenful, not 75,000
  for (int again = 0; again < 5; ++again) paint();
  EXPECT_EQ(result->GetLayoutCount(), firstPaint);

  result->EndDown();
  paint();
  const int atTheEnd = result->GetLayoutCount();
  // Jumping from the top to the bottom may lay out only about a screenful; laying out the text
  // skipped on the way would far exceed 50.
  EXPECT_LT(atTheEnd - firstPaint, 50);
  paint();
  EXPECT_EQ(result->GetLayoutCount(), atTheEnd);
  // The last lines are on show, where a click lands.
  panel.Click(POINT{60, 290});
  long start = 0, end = 0;
  result->GetSel(start, end);
  // The string counts two characters for each line end and the control counts one, so 75,000 are
  // taken off.
  const long shownLength = static_cast<long>(text.size()) - 75000;  // each CR LF is one line break
  // Allows 1,200 characters from the end. The last lines are 39 characters each with their break,
  // so the click must land within roughly the final 30 of them.
  EXPECT_GT(start, shownLength - 20 * 60);

  result->SetText(L"短");
  paint();
  EXPECT_GT(result->GetLayoutCount(), atTheEnd);  // a new text is laid out anew
  // The DC was made from the cairo context and the context from the surface, so they are released
  // in reverse order.
  DeleteDC(dc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

TEST(ControlEvents, SliderDragSendsSteppedValues) {
  Panel panel(L"<VerticalLayout><Slider name='zoom' height='20' width='310' min='20' max='170' step='10' value='100'"
              L" thumbsize='10,20' sendmove='true'/><Progress name='p' height='10' value='150'/></VerticalLayout>");
  auto* slider = As<CSliderUI>(panel.manager, L"zoom", L"Slider");
  RECT thumb = slider->GetThumbRect();
  POINT start{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  panel.manager.DispatchMouse(UIEVENT_MOUSEMOVE, start);
  panel.manager.DispatchMouse(UIEVENT_BUTTONDOWN, start);
  // Pressing on the middle of the thumb must not shift the value by itself.
  EXPECT_EQ(slider->GetValue(), 100);
  // The width of 310 less the 10-wide thumb leaves 300 pixels for a range of 150, half a unit per
  // pixel. A move of 15 pixels is thus 7.5 units, less than a step, yet the value must stay on
  // multiples of ten.
  for (int x = start.x; x <= 310; x += 15) panel.manager.DispatchMouse(UIEVENT_MOUSEMOVE, POINT{x, start.y});
  // Released at x 400, past the slider's right edge, where the value must hold at the maximum of
  // 170.
  panel.manager.DispatchMouse(UIEVENT_BUTTONUP, POINT{400, start.y});
  EXPECT_EQ(slider->GetValue(), 170);
  int changes = panel.Count(L"valuechanged", L"zoom");
  EXPECT_GE(changes, 3);
  EXPECT_EQ(slider->GetValue() % 10, 0);
  // The progress bar keeps its value within its range.
  EXPECT_EQ(As<CProgressUI>(panel.manager, L"p", L"Progress")->GetValue(), 100);
}

TEST(ControlEvents, ListRowClickSelectsAndARowCanRemoveItselfFromItsOwnClick) {
  Panel panel(L"<List name='list' header='hidden'/>");
  auto* list = As<CListUI>(panel.manager, L"list", L"List");
  for (int i = 0; i < 3; ++i) {
    CDialogBuilder builder;
    // The row is built against the panel's own manager, so its notifications reach the same log.
    CControlUI* row = builder.Create(
        L"<ListContainerElement height='30'><Label name='text'/><Button name='remove' width='30'/></ListContainerElement>",
        nullptr, nullptr, &panel.manager);
    ASSERT_NE(row, nullptr);
    list->Add(row);
  }
  // The rows were added after the constructor's layout pass, so they need another to get
  // positions. With the header hidden and rows 30 high, y 45 then falls in row 1.
  panel.manager.LayoutRoot(RECT{0, 0, 400, 300});
  panel.Click(POINT{10, 45});
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(panel.Count(L"itemselect", L"list"), 1);
  // wParam carries the index of the selected row.
  EXPECT_EQ(panel.heard.back().wParam, 1u);
  // The button's row goes away while the button's click is still running.
  panel.onNotify = [&](TNotifyUI& msg) {
    if (msg.sType == L"click" && msg.pSender->GetName() == L"remove")
      list->Remove(msg.pSender->GetParent());
  };
  // The 30-wide button sits at the right end of the row, so x 385 hits it, and y 15 is in row 0.
  panel.Click(POINT{385, 15});
  EXPECT_EQ(list->GetCount(), 2);
  // With row 0 gone, the row that was at index 1 is at index 0.
  EXPECT_EQ(list->GetCurSel(), 0);
  // Moves the two remaining rows up, so that y 45 now falls on the second of them.
  panel.manager.LayoutRoot(RECT{0, 0, 400, 300});
  panel.Click(POINT{10, 45});
  EXPECT_EQ(list->GetCurSel(), 1);
}

TEST(ControlEvents, TimersAndMenusReachTheControl) {
  Panel panel(L"<VerticalLayout><Countdown name='busy' height='40'/><Label name='m' menu='true' height='20'/></VerticalLayout>");
  auto* busy = As<CCountdownUI>(panel.manager, L"busy", L"Countdown");
  busy->Start();
  EXPECT_TRUE(busy->IsRunning());
  busy->Stop();
  EXPECT_FALSE(busy->IsRunning());
  // The label's menu='true' is what lets a context-menu event come out as a "menu" notification.
  panel.manager.DispatchMouse(UIEVENT_CONTEXTMENU, panel.Centre(L"m"));
  EXPECT_EQ(panel.Count(L"menu", L"m"), 1);
}

TEST(ControlEvents, AnExtensionSeesUnhandledEventsAndBordersAndCanEndAnEvent) {
  // Logs each event as "name:type" and ends those of the control named "stop" by returning true.
  // It is declared before the panel and so outlives the manager that is given its address.
  struct Recorder : IControlExtensionUI {
    bool OnEvent(CControlUI* control, TEventUI& event) override {
      seen.push_back(control->GetName().str() + L":" + std::to_wstring(event.Type));
      return control->GetName() == L"stop";
    }
    void OnPaintBorder(CControlUI* control, HDC) override { painted.push_back(control->GetName().str()); }
    std::vector<std::wstring> seen, painted;
  } recorder;
  Panel panel(L"<VerticalLayout name='root'><Control name='plain' height='30'/><Control name='stop' height='30'/>"
              L"<Button name='b' height='30' showline='true'/></VerticalLayout>");
  panel.manager.SetControlExtension(&recorder);
  panel.manager.DispatchMouse(UIEVENT_RBUTTONUP, panel.Centre(L"plain"));
  panel.manager.DispatchMouse(UIEVENT_RBUTTONUP, panel.Centre(L"stop"));
  std::wstring up = std::to_wstring(UIEVENT_RBUTTONUP);
  // The plain control's event goes on to its parent; the one the extension ends does not.
  EXPECT_EQ(recorder.seen, (std::vector<std::wstring>{L"plain:" + up, L"root:" + up, L"stop:" + up}));
  // In layout-editing mode a button's press also reaches the extension, and still clicks.
  panel.manager.SetShowLine(true);
  // Drops the right-button entries so that the search below sees only what the click produced.
  recorder.seen.clear();
  panel.Click(L"b");
  EXPECT_EQ(panel.Count(L"click", L"b"), 1);
  // Looks for the press alone, since the click's move and release may be logged as well.
  EXPECT_NE(std::find(recorder.seen.begin(), recorder.seen.end(), L"b:" + std::to_wstring(UIEVENT_BUTTONDOWN)),
            recorder.seen.end());
  // Painting lets the extension draw over every control's border.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 400, 300);
  cairo_t* cr = cairo_create(surface);
  HDC dc = CreateDcForCairo(cr);
  panel.manager.Paint(dc, RECT{0, 0, 400, 300});
  DeleteDC(dc);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  // The children come in layout order and their container last, so the root's border is drawn over
  // theirs.
  EXPECT_EQ(recorder.painted, (std::vector<std::wstring>{L"plain", L"stop", L"b", L"root"}));
  panel.manager.SetControlExtension(nullptr);
}
