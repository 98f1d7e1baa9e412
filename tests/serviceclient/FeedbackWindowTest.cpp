// The feedback window without a display: what a submission sends or why it is
// refused, the counter, and the limit of five pictures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "FeedbackWnd.h"
#include "WindowTestSupport.h"
#include "serviceclient/Talk2Svr.h"

using namespace Talk2Svr;

namespace {

// All three results are compared in each case, so a refusal must also leave email and phone empty,
// and an accepted contact must fill just one of them. Contact and content made only of spaces
// count as empty.
TEST(FeedbackSubmission, ContactDecidesBetweenPhoneEmailAndRefusal) {
  struct Case {
    std::wstring contact, content;
    int pictures;
    std::wstring message, email, phone;
  };
  const std::vector<Case> cases = {
      {L"", L"", 0, L"您未提交信息", L"", L""},
      {L"  ", L"   ", 0, L"您未提交信息", L"", L""},
      {L"", L"", 1, L"", L"", L""},                                   // pictures alone are sent
      {L"138 0000 0000", L"识别有误", 0, L"", L"", L"13800000000"},    // spaces between digits removed
      {L"a@b", L"识别有误", 0, L"", L"a@b", L""},                      // "@" of any length is an address
      {L"12345", L"识别有误", 0, L"您的手机号填写有误", L"", L""},
  };
  for (const Case& c : cases) {
    const FeedbackSubmission result = CheckFeedbackSubmission(c.contact, c.content, c.pictures);
    EXPECT_EQ(result.message, c.message);
    EXPECT_EQ(result.email, c.email);
    EXPECT_EQ(result.phone, c.phone);
  }
}

TEST(FeedbackWindow, RefusesASixthPictureAndTellsWhyASubmissionIsRefused) {
  unsetenv("DISPLAY");
  CTalk2Svr talk(nullptr, false);
  std::wstring info;
  // Starts at a value no count can give, so the last check fails if the callback never runs.
  int picturesAfterDelete = -1;
  std::vector<bool> added;
  // The callback is set up before the window is shown below, and its results are checked once that
  // call has returned.
  helmtest::WhenWindowOpens(L"mainwnd", L"feedBack", [&](HWND window) {
    auto* feedback = helmtest::WindowObject<ShowFeedBack>(window);
    auto& manager = feedback->PaintManager();
    helmtest::Click(manager, L"submit");
    info = manager.FindControl(L"showinfo")->GetText().GetData();
    // The first five are accepted and the sixth refused.
    for (int i = 0; i < 6; ++i) added.push_back(feedback->AddPicture(L"/tmp/picture" + std::to_wstring(i) + L".png"));
    helmtest::Click(manager, L"delete");  // the first picture's button
    // Each picture accounts for two items in the row, so five make 10 and deleting one leaves 8.
    // If the wait runs out, the halved count below shows it by differing from 4.
    helmtest::PumpUntil([&] {
      return static_cast<DuiLib::CContainerUI*>(manager.FindControl(L"AddHor"))->GetCount() == 8;
    }, 1000);
    picturesAfterDelete = static_cast<DuiLib::CContainerUI*>(manager.FindControl(L"AddHor"))->GetCount() / 2;
    // The deletion freed a place, so this seventh result is true again.
    added.push_back(feedback->AddPicture(L"/tmp/again.png"));
    // Escape is posted, not sent, so it is handled only after this callback has finished with the
    // window.
    PostMessageW(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  talk.ShowFeedBackWnd();
  EXPECT_EQ(info, L"您未提交信息");
  EXPECT_EQ(added, (std::vector<bool>{true, true, true, true, true, false, true}));
  EXPECT_EQ(picturesAfterDelete, 4);
}

}  // namespace
