// ZROCR's main window: the five OCR modes (single image, batch, capture, cards
// and invoices, PDF) with their pages, workers and results, built from the skin
// "zrocr.xml". One object lives for the whole process.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DuiLib/UIlib.h"
#include "MainWindowListHost.h"
#include "MainWindowMessages.h"
#include "DuiLib/ClickTable.h"
#include "DuiLib/DpiChange.h"
#include "MainWindowRelatedTools.h"
#include "OcrTextWnd.h"
#include "ShownPicture.h"
#include "common/WebreqApi.h"
#include "ocrclient/PubData.h"
#include "recognition/BatchRecognition.h"
#include "recognition/FailureMessages.h"
#include "recognition/PdfRecognition.h"
#include "recognition/PictureRecognizer.h"
#include "workflow/FileLists.h"
#include "workflow/NewestRequestWorker.h"
#include "workflow/RelatedTools.h"
#include "workflow/UsageCounts.h"
#include "workflow/WordWriter.h"
#include "workflow/WorkerThreads.h"

namespace Talk2Svr {
class CTalk2Svr;
}
class CScale;

// Whether the control is an option and selected.
bool IsSelectedOption(DuiLib::CControlUI* control);
// The index of the list row holding a row button (its third ancestor), read
// from the row's user data; -1 when there is no row or it has no index.
int RowIndexOfButton(DuiLib::CControlUI* button);

class CDiviruWords : public DuiLib::WindowImplBase,
                     private IWordPageHost,
                     private IOcrTextHost,
                     private IPdfRecognitionHost {
 public:
  explicit CDiviruWords(std::wstring logPath);
  ~CDiviruWords() override;
  // At exit: waits a little for Word page commands still running, so that the
  // hand-over files they read can be deleted.
  void FinishWordOutputs();

  // ---- Toolkit slots ----
  const wchar_t* GetWindowClassName() const override { return L"zrocr"; }
  UINT GetClassStyle() const override;
  LRESULT HandleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnFinalMessage(HWND hWnd) override;
  void InitWindow() override;
  DuiLib::CDuiString GetSkinFile() override { return L"zrocr.xml"; }
  void OnClick(DuiLib::TNotifyUI& msg) override;
  LRESULT HandleCustomMessage(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled) override;
  virtual LRESULT OnMenuCommand(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
  void Notify(DuiLib::TNotifyUI& msg) override;
  DuiLib::CControlUI* CreateControl(const wchar_t* pstrClass) override;
  LRESULT ResponseDefaultKeyEvent(WPARAM wParam) override;

  // ---- Modes and views (UI thread) ----
  void SelectOption(int mode);
  void ShowModeBody(int mode);
  void SetShowPicPos(const std::wstring& path);
  void ShowPicture(const std::wstring& path, DuiLib::CControlUI* target = nullptr);
  void SetResultBusy(DuiLib::CControlUI* view, bool result);
  void ShowResultText(DuiLib::CControlUI* view, const std::wstring& text);
  void SetRichEditText();
  void ShowGifPic(bool busy);
  void LayoutResultWnd();
  bool PageAreaOnScreen(LONG& top, LONG& bottom);
  COcrTextWnd* resultWindow() const { return m_resultWnd; }
  void SetSliderVisible(bool visible);
  void SetVisible_ToolBar();
  int GetFileSave_To_Type() override;
  void GetFileSave_To_Path();
  bool TipsWnd();
  void CheckCaptureHotkey();
  void OpenCaptureWindow();
  // Whether the mode may start or change its list now (no run of it in progress).
  bool IsModeIdle(int mode) const;
  // Whether the picture last chosen is still being made ready to be shown.
  bool PicturePending() const;

  // ---- Recognition (worker threads) ----
  static unsigned ThreadProc_Sola(void* window);
  static unsigned ThreadProc_Capture(void* window);
  static unsigned ThreadProc_BatchOcr(void* window);
  void SetInvoiceImage(const std::wstring& buttonName, int kind);
  // A new kind: the list emptied, the kind's picture button shown, txt chosen.
  void ShowCardKindPage(const std::wstring& buttonName, int kind);
  // The chosen card kind: its button marked among the kinds, its name beside the
  // output options on the card pages; nothing outside the card mode.
  void ShowActiveCardKind();
  int cardKind() const { return m_cardKind; }
  // The file lists of the batch, card and PDF modes: the one list each mode's
  // rows show and its worker reads.
  const CFileLists& fileLists() const { return m_fileLists; }
  bool FolderScanRunning() const {
    return m_scanDone.valid() && m_scanDone.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  }
  // Recognises the picture and writes its output, named after the picture. With a
  // working copy (a large picture's smaller copy), the service reads that copy instead;
  // the output is still the picture's. On failure `failure`, when given, gets its cause.
  bool PicFileSaveTo(int mode, const std::wstring& picture, int outputType, bool pageMode,
                     std::wstring* outputPath = nullptr, RecognitionFailure* failure = nullptr,
                     const std::wstring& workingCopy = {});
  std::wstring GetSave_To_FilePathName(const std::wstring& source, int outputType) override;

  // ---- What the rest of the program reads ----
  static std::wstring GetExeFilePath();
  int ocrMode() const { return m_ocrMode; }
  int UsageCount(const std::string& key) const { return m_usage.Count(key); }
  const std::wstring& singleImageResultText() const { return m_singleImageResultText; }
  bool singleImageResultShown() const { return m_singleImageResultShown; }
  DuiLib::CControlUI* Find(const wchar_t* name) const;
  DuiLib::CTabLayoutUI* pages() const { return m_leftLayout; }
  bool CopiedToastShown() const;

  // Arguments of the updater start: at every launch, and with "-m=1" on request.
  static std::vector<std::wstring> UpdaterArguments(bool onRequest);

 protected:
  // The seams to the secondary windows and the service client. A test
  // replaces them to answer boxes and to run without a service.
  virtual int ShowMessageBoxWnd(const std::wstring& title, const std::wstring& text, const std::wstring& editText,
                                const std::wstring& okCaption, const std::wstring& cancelCaption);
  virtual void CreateServiceClient();
  // Creates the window as a child of the main window, centres it and runs it modally.
  virtual UINT ShowModalWnd(DuiLib::WindowImplBase* window, DWORD style, DWORD exStyle, int width = 350,
                            int height = 300);
  virtual bool ConfirmExit();

  // Runs the work on the UI thread and waits for it; on the UI thread itself it runs at once.
  void RunOnUiThread(const std::function<void()>& work);

 private:
  friend class CMainWindowListHost;
  friend class CMainWindowFolderScanHost;
  friend class CMainWindowRelatedTools;
  using MessageHandler = LRESULT (CDiviruWords::*)(WPARAM, LPARAM, bool& stop);

  bool FindControls();
  void StartUpdater(bool onRequest);
  void StartWorker(int mode);
  void RaiseUsage(const std::string& key) { m_usage.Raise(key); }
  void ExitProgram();
  // The Word writer's view of the recognition.
  int GetText_BD(std::wstring& picture, std::vector<tagScShape>& blocks) override;
  bool GetPic_Width_Height(std::wstring& picture, int& width, int& height) override;
  void OnBlocksRecognised(int mode, bool pageMode, const std::vector<tagScShape>& blocks) override;
  // The blocks the result window shows for modes 0 and 2; other modes keep none.
  void KeepModeBlocks(int mode, const std::vector<tagScShape>& blocks);
  // The result window's view of the main window.
  HWND GetHostWindow() override { return m_hWnd; }
  std::wstring GetPicturePath() override;
  void SetPicturePath(const std::wstring& path) override;
  std::vector<tagScShape> GetResultBlocks() override;
  void ShowZoomPercent(int percent) override;
  // Whether page 5 of a picture mode shows its picture in the shown main window:
  // then, and only then, the result window lies over it.
  bool PageHasPicture() const;
  void UpdateResultWindow();
  LRESULT OnMoveOrSize(WPARAM, LPARAM, bool& stop);
  LRESULT OnWindowPosChanged(WPARAM, LPARAM, bool& stop);
  // DPI changes (DiviruWordsDpi.cpp): 96-DPI distances to the window's pixels and back.
  LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
  int ScaledDistance(int distance);
  int UnscaledDistance(int pixels);
  unsigned RunPictureWorker(int mode, const char* usageKey);

  // Window messages.
  LRESULT OnCloseMessage(WPARAM, LPARAM, bool& stop);
  LRESULT OnCaptionDoubleClick(WPARAM, LPARAM, bool& stop);
  LRESULT OnKeyDownMessage(WPARAM, LPARAM, bool& stop);
  LRESULT OnSysKeyDown(WPARAM, LPARAM, bool& stop);
  LRESULT OnCommandMessage(WPARAM, LPARAM, bool& stop);
  LRESULT OnRightButtonUp(WPARAM, LPARAM, bool& stop);
  LRESULT OnDropFiles(WPARAM, LPARAM, bool& stop);
  LRESULT OnPdfProgress(WPARAM, LPARAM, bool& stop);
  LRESULT OnPdfPassword(WPARAM, LPARAM, bool& stop);
  LRESULT OnPdfPageRange(WPARAM, LPARAM, bool& stop);
  LRESULT OnShowResultText(WPARAM, LPARAM, bool& stop);
  LRESULT OnShowInvoiceResult(WPARAM, LPARAM, bool& stop);
  LRESULT OnAddFile(WPARAM, LPARAM, bool& stop);
  LRESULT OnShowOcrResult(WPARAM, LPARAM, bool& stop);
  LRESULT OnListFull(WPARAM, LPARAM, bool& stop);
  LRESULT OnBadPicture(WPARAM, LPARAM, bool& stop);
  LRESULT OnRelatedToolFailed(WPARAM, LPARAM, bool& stop);
  LRESULT OnCheckCaptureHotkey(WPARAM, LPARAM, bool& stop);
  LRESULT OnCheckUpdate(WPARAM, LPARAM, bool& stop);
  LRESULT OnZoomChanged(WPARAM, LPARAM, bool& stop);
  LRESULT OnCaptureDone(WPARAM, LPARAM, bool& stop);
  LRESULT OnRunOnUiThread(WPARAM, LPARAM, bool& stop);
  LRESULT OnShowCopiedToast(WPARAM, LPARAM, bool& stop);
  LRESULT OnTimer(WPARAM, LPARAM, bool& stop);
  static const std::map<UINT, MessageHandler>& MessageTable();

  // Clicks.
  void OnCloseButton(DuiLib::TNotifyUI&);
  void OnWindowButton(DuiLib::TNotifyUI&);
  void OnHomeTile(DuiLib::TNotifyUI&);
  void OnModeOption(DuiLib::TNotifyUI&);
  void OnBackToHome(DuiLib::TNotifyUI&);
  void OnAddFiles(DuiLib::TNotifyUI&);
  void OnCleanList(DuiLib::TNotifyUI&);
  void OnStart(DuiLib::TNotifyUI&);
  void OnPlaceOption(DuiLib::TNotifyUI&);
  void OnTypeOption(DuiLib::TNotifyUI&);
  void OnCardKindButton(DuiLib::TNotifyUI&);
  void OnTitlePanel(DuiLib::TNotifyUI&);
  void OnHistory(DuiLib::TNotifyUI&);
  void OnCaptureButton(DuiLib::TNotifyUI&);
  void OnZoomButton(DuiLib::TNotifyUI&);
  void OnRelatedTool(DuiLib::TNotifyUI&);
  void CreateCopiedToast();
  static const DuiLib::ClickTable<CDiviruWords>& ClickHandlers();

  void AddChosenFile(const std::wstring& path);
  // The chosen picture's copies and decoded image are made on a worker (DiviruWordsPicture.cpp).
  struct ShownPictureRequest {
    std::wstring path;
    DuiLib::CControlUI* target = nullptr;
  };
  using PicturePreparer = CNewestRequestWorker<ShownPictureRequest, ShownPicture>;
  std::unique_ptr<PicturePreparer> MakePicturePreparer();
  void ShowPreparedPicture(ShownPicture& picture);
  // Sizes the main window's picture place for a picture of width x height.
  void SizePicturePlace(int width, int height);
  // A picture whose header announces more than can be decoded is told to the user and
  // goes no further: true then.
  bool RefusedForItsSize(const std::wstring& picture);

  // The file lists and their rows (UI thread).
  // Adds the path to the current mode's list and builds its row; true when
  // the path was listed already (nothing added).
  bool AddFileNameToVec(const std::wstring& path);
  // Removes entry index of the current mode's list; false for an index outside it.
  bool DeleteFileNameToVec(int index);
  void AddItem_Batch(const std::wstring& path);
  void AddItem_Invoice(const std::wstring& path);
  // Appends a row built from the layout to the list, shows the list's page,
  // numbers the row and names its file; null when the layout cannot be built.
  DuiLib::CControlUI* AddListRow(DuiLib::CListUI* list, int page, const wchar_t* layout, const std::wstring& path);
  // Gives rows 0.. their index as user data and their number on `id`.
  void RenumberRows(DuiLib::CListUI* list);
  void OnListItemSelect(DuiLib::TNotifyUI& msg);
  // The result view beside a batch or card list shows the row's text, or why the row failed.
  void ShowRowResult(DuiLib::CListUI* list, int row);
  DuiLib::CListUI* ListOfMode(int mode) const;

  // Dropped files (WM_DROPFILES), by mode.
  void DropIntoSingleImage(const std::vector<std::wstring>& files);
  void DropIntoPictureList(const std::vector<std::wstring>& files);
  void DropIntoPdfList(const std::vector<std::wstring>& files);
  // The question whether to go to the PDF mode with the file; true when it was taken.
  bool SwitchToPdfWith(const std::wstring& file);

  // The folder scan and the output folder.
  void OnAddFolder(DuiLib::TNotifyUI&);
  void OnOutputFolder(DuiLib::TNotifyUI&);
  // The folder the user picks in the folder dialog; "" when cancelled.
  std::wstring ChooseFolder(const wchar_t* title);
  static unsigned ThreadProc_Find_AllPicName(void* window);
  // Whether an output folder is needed and missing: the user is told, and nothing starts.
  bool CustomFolderMissing();

  // The batch run.
  void StartBatchRun();
  bool PicFileSaveTo_BatchOcr(const std::wstring& picture, int outputType, const std::wstring& pageFile,
                              RecognitionFailure* failure = nullptr);
  // Recognises the picture and writes its output to `output` (inside the recognition lock).
  bool RecogniseAndWrite(int mode, const std::wstring& picture, int outputType, bool pageMode,
                         const std::wstring& output, std::wstring* outputPath, RecognitionFailure* failure);
  // Its two outputs; on failure `why` gets the cause.
  bool RecogniseIntoText(int mode, const std::wstring& picture, bool pageMode, const std::wstring& output,
                         RecognitionFailure& why);
  bool RecogniseIntoDocument(int mode, const std::wstring& picture, bool pageMode, const std::wstring& output,
                             RecognitionFailure& why);
  // Why a recognition call failed: the picture, the service, or a full temp folder.
  FailureCause CauseOfRecognition(int code, const std::wstring& picture);

  // PDF mode: the list rows, the page-count reader and the run.
  void AddItem_PdfOcr(const std::wstring& path);
  void StartPdfPageCountReader();
  void StartPdfRun();
  void OnPageRangeButton(DuiLib::TNotifyUI& msg);
  void OnRowOpenButton(DuiLib::TNotifyUI& msg);
  void OnRowRemoveButton(DuiLib::TNotifyUI& msg);
  LRESULT OnReadPdfPages(WPARAM, LPARAM, bool& stop);
  void StartCardRun();
  // A control of a list's row; null when the row or the control is missing.
  DuiLib::CControlUI* ListRowControl(DuiLib::CListUI* list, int row, const wchar_t* name);
  DuiLib::CControlUI* PdfRowControl(int row, const wchar_t* name) { return ListRowControl(m_listPdf, row, name); }
  // The row's percent and bar, or "失败" and the failure bar for a negative value.
  void ShowRowProgress(DuiLib::CListUI* list, int row, int value);
  // The row's open buttons hold the output path.
  void SetRowOutputPath(DuiLib::CListUI* list, int row, const std::wstring& outputPath);
  // Every row of a list that a run is about to go over shows that it waits, as a new
  // row does: no percent, failure, text or output of an earlier run stays on it.
  void ShowRowsWaiting(DuiLib::CListUI* list);
  // The PDF workers' view of the main window (worker threads).
  bool KeepLayout() override;
  void PostProgress(int row, int value) override;
  void SetRowNote(int row, const std::wstring& note, const std::wstring& detail) override;
  HWND ProgressWindow() override { return m_hWnd; }
  bool GetRowTexts(int row, std::wstring& pageRange, std::wstring& pageCount) override;
  void SetPageCountText(int row, const std::wstring& text) override;
  std::wstring AskPassword(int row, const std::wstring& path) override;
  bool SaveRangePage(const std::wstring& pagePicture, int outputType, RecognitionFailure& failure) override;
  void SetRowOutput(int row, const std::wstring& outputPath) override;
  void SetRunBusy(bool busy) override;

  // One general-text recognition and its output at a time, whichever mode runs it.
  std::mutex m_recognitionLock;
  std::wstring m_workingText;
  std::vector<tagScShape> m_singleImageBlocks;
  std::vector<tagScShape> m_captureBlocks;
  int m_outputPlace = SAVE_TO_SOURCE_DIR;
  HMENU m_popupMenu = nullptr;
  int m_ocrMode = -1;
  int m_resultTextTarget = -1;
  int m_cardKind = -1;
  bool m_keepLayout = false;
  std::wstring m_outputFolders[5];
  std::atomic<bool> m_idle[5] = {true, true, true, true, true};
  CFileLists m_fileLists;
  std::wstring m_scanFolder;
  // The running folder scan: the next scan waits for it (up to 5 s) before it starts.
  std::shared_future<void> m_scanDone;
  std::wstring m_singleImagePicturePath, m_capturePicturePath;
  std::wstring m_singleImageResultText, m_captureResultText;
  std::wstring m_batchText, m_cardResultText;
  bool m_singleImageResultShown = false, m_captureResultShown = false;
  Talk2Svr::CTalk2Svr* m_serviceClient = nullptr;
  std::wstring m_logPath;
  CUsageCounts m_usage;
  CHistoryRecords m_history;
  CWordWriter m_wordWriter;
  WebreqApi m_webreq;
  // Lives as long as the process, like the main window.
  COcrTextWnd* m_resultWnd = nullptr;
  DWORD m_uiThread = 0;
  DuiLib::CDpiChangeTracker m_dpiChange;
  CPubDataRecognizer m_pictureRecognizer;
  std::unique_ptr<CPdfRecognition> m_pdfRecognition;
  // The PDF list row whose page-range dialog is open.
  int m_pageRangeRow = -1;
  // What a PDF row shows once its file ends, and its tool tip (UI thread; one run's).
  std::map<int, std::pair<std::wstring, std::wstring>> m_pdfRowNotes;
  CMainWindowListHost m_cardHost{*this, kInvoiceOcr};
  CMainWindowListHost m_batchHost{*this, kBatchOcr};
  // Lives as long as the process, like the result window.
  CScale* m_toast = nullptr;
  std::unique_ptr<CCardRecognition> m_cardRecognition;
  std::unique_ptr<CBatchRecognition> m_batchRecognition;
  CMainWindowRelatedTools m_relatedToolsHost{*this};
  std::unique_ptr<CRelatedTools> m_relatedTools;
  // Only the newest chosen picture is shown; made ready on one of the workers.
  std::unique_ptr<PicturePreparer> m_picturePreparer = MakePicturePreparer();
  // The newest picture request, and the one a Start click made while it was prepared
  // waits for (0: none); a newer choice, cleaning or another mode leaves it unshown.
  unsigned m_pictureRequest = 0, m_startWhenShown = 0;
  // Recognition workers, page-count readers, folder scans and the picture preparation
  // use the window; it waits for them when it goes.
  CWorkerThreads m_workers;

  DuiLib::CTabLayoutUI* m_leftLayout = nullptr;
  DuiLib::CControlUI *m_ctnClient = nullptr, *m_mainwnd = nullptr, *m_toolbar = nullptr, *m_btnAddpath = nullptr;
  DuiLib::CControlUI *m_editScale = nullptr, *m_editOutpath = nullptr, *m_btnMinpic = nullptr, *m_btnMaxpic = nullptr;
  DuiLib::CSliderUI* m_slider = nullptr;
  DuiLib::CCountdownUI* m_gifConver = nullptr;
  DuiLib::CControlUI *m_btnStartocr = nullptr, *m_showpic = nullptr;
  DuiLib::CControlUI *m_ocrtext = nullptr, *m_batchOcrtext = nullptr, *m_invoiceOcrtext = nullptr;
  DuiLib::CListUI *m_listBatch = nullptr, *m_listInvoice = nullptr, *m_listPdf = nullptr;
};
