// The picture of the single-image and capture modes: shown at once as chosen, with
// its place and texts, while its copies and its decoded image are made on a worker;
// the newest choice is the one that appears.
#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

#include <cmath>

#include "DiviruWords.h"
#include "OutputNames.h"
#include "platform/win32.h"
#include "workflow/SessionTemp.h"

using namespace DuiLib;

namespace {

log4cplus::Logger Log() { return log4cplus::Logger::getRoot(); }

}  // namespace

std::unique_ptr<CDiviruWords::PicturePreparer> CDiviruWords::MakePicturePreparer() {
  return std::make_unique<PicturePreparer>(
      [this](std::function<void()> work) { m_workers.Start(std::move(work)); },
      [](const ShownPictureRequest& request) { return PrepareShownPicture(request.path, request.target); },
      [this](ShownPicture&& picture, unsigned number) {
        bool shown = false;
        RunOnUiThread([&] {
          if (!m_picturePreparer->Take(number)) return;
          ShowPreparedPicture(picture);
          shown = true;
          // A picture that cannot be read (a file cut short, not a picture at all) is
          // said to be so as it is chosen, not first at Start: it would show blank.
          // A Start click made meanwhile would only say it again.
          if (picture.result.width <= 0) {
            if (number == m_startWhenShown) m_startWhenShown = 0;
            LOG4CPLUS_INFO(Log(), "chosen picture cannot be read: " << WideToUtf8(picture.path));
            ShowMessageBoxWnd(L"温馨提示!", FailureMessage(FailureCause::Picture, L""), L"", L"知道了", L"");
            return;
          }
          // A Start click made while this picture was prepared is carried out now, with
          // the checks of any click.
          if (number == m_startWhenShown) {
            m_startWhenShown = 0;
            TNotifyUI click;
            OnStart(click);
          }
        });
        if (!shown) picture.RemoveFiles();
      });
}

bool CDiviruWords::PicturePending() const { return m_picturePreparer->Pending(); }

void CDiviruWords::ShowPicture(const std::wstring& path, CControlUI* target) {
  CControlUI* shown = target ? target : m_showpic;
  // The picture shown before goes at once, its decoded image with it; its copies go
  // once the new picture's are made.
  const CDuiString before = shown->GetBkImage();
  shown->SetAttribute(L"bkimage", L"");
  if (!before.IsEmpty()) m_pm.RemoveImage(before);
  shown->SetUserData(path.c_str());
  if (m_resultWnd) m_resultWnd->ClearPicture();
  m_pictureRequest = m_picturePreparer->Ask({path, target});
  UpdateResultWindow();
}

void CDiviruWords::ShowPreparedPicture(ShownPicture& picture) {
  CControlUI* shown = picture.target ? picture.target : m_showpic;
  ReplaceHeldFiles(shown, {picture.copy, HighDpiTwinName(picture.copy)});
  // An unreadable picture shows nothing, as before: it is not handed to the toolkit to
  // be decoded again on this thread.
  if (picture.image) {
    m_pm.AddImage(picture.copy.c_str(), CRenderEngine::ShareImage(*picture.image));
    shown->SetAttribute(L"bkimage", picture.copy.c_str());
  }
  if (m_resultWnd) m_resultWnd->ShowPreparedPicture(picture.result, picture.image.release());
  SizePicturePlace(picture.width, picture.height);
  UpdateResultWindow();
  // The result window lies over the main window's picture: it is what the user sees, so
  // it paints first.
  if (m_resultWnd && m_resultWnd->GetHWND()) ::UpdateWindow(m_resultWnd->GetHWND());
}

void CDiviruWords::SetShowPicPos(const std::wstring& path) {
  LOG4CPLUS_INFO(Log(), ">>IN SetShowPicPos...");
  SetSliderVisible(true);
  if (m_ocrMode == kSolaOcr || m_ocrMode == kCaptureOcr) {
    std::wstring& shownPath = m_ocrMode == kSolaOcr ? m_singleImagePicturePath : m_capturePicturePath;
    std::wstring& resultText = m_ocrMode == kSolaOcr ? m_singleImageResultText : m_captureResultText;
    if (path == shownPath && !resultText.empty()) {
      SetResultBusy(m_ocrtext, true);
      ShowResultText(m_ocrtext, resultText);
    } else {
      if (path != shownPath) {
        resultText.clear();
        KeepModeBlocks(m_ocrMode, {});
      }
      SetResultBusy(m_ocrtext, false);
    }
  }
  // The picture's place is sized once the picture is ready (SizePicturePlace).
  if (m_ocrMode == kSolaOcr) m_singleImagePicturePath = path;
  if (m_ocrMode == kCaptureOcr) m_capturePicturePath = path;
  UpdateResultWindow();
  LOG4CPLUS_INFO(Log(), ">>OUT SetShowPicPos...");
}

void CDiviruWords::SizePicturePlace(int width, int height) {
  CControlUI* widthHolder = Find(L"Ver_SetPicWidth");
  if (width <= 0 || height <= 0 || !widthHolder) return;
  RECT window{};
  GetWindowRect(m_hWnd, &window);
  const int available = (window.right - window.left) - ScaledDistance(580);
  const int availableHeight = (window.bottom - window.top) - ScaledDistance(295);
  double factor = 0.2;
  for (int tenths = 10; tenths >= 3; --tenths) {
    const double f = tenths / 10.0;
    if (std::lround(width * f) < available && std::lround(height * f) < availableHeight) {
      factor = f;
      break;
    }
  }
  if (CControlUI* heightHolder = Find(L"Hor_SetPicHeight"))
    heightHolder->SetAttribute(L"height", std::to_wstring(std::lround(height * factor)).c_str());
  widthHolder->SetAttribute(L"width", std::to_wstring(std::lround(width * factor)).c_str());
}
