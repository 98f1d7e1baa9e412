/*
 * Closes the notice with the cancel code from three named buttons, then hands each click to the
 * base class.
 */
#include "MwssageWndOver.h"

void CMwssageWndOver::OnClick(DuiLib::TNotifyUI& msg) {
  static const DuiLib::ClickTable<CMwssageWndOver> kClicks = {
      {L"closebtn", &CMwssageWndOver::OnCloseButton},
      {L"btn_ok", &CMwssageWndOver::OnCloseButton},
      {L"btn_cancel", &CMwssageWndOver::OnCloseButton},
  };
  DispatchClick(kClicks, *this, msg);
  CZrocrWindow::OnClick(msg);
}
