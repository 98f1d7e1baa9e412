#include "serviceclient/Talk2Svr.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "BrowserEmulation.h"
#include "HostNotifications.h"
#include "IniPlacement.h"
#include "MachineId.h"
#include "ModuleFolders.h"
#include "ServiceRequests.h"
#include "ServiceSettings.h"
#include "SkinArchive.h"
#include "StatsUpload.h"
#include "TextConversion.h"
#include "UpdatePackage.h"
#include "UpgradeThread.h"
#include "WindowThreads.h"
#include "Webreq.h"
#include "platform/win32.h"
#include "toolkit-ext/LayoutEditMode.h"

namespace Talk2Svr {
namespace {

struct Branding {
  const char* productCode;
  const char* displayName;
  const char* logo40;
  const char* logo80;
  const char* fullName;
};

// One row per product of the maker that ships this library.
constexpr Branding kBrandingTable[] = {
    {"zrocr", "VelmoraOCR", "Ocr.png", "Ocr80.png", "VelmoraOCR"},
};

// Who the static requests speak for: the product code and service address of the
// object that called Init last. Held by value, so that a request running on
// another thread never reaches into an object that has since ended.
struct ServiceIdentity {
  std::string productCode;
  std::string baseAddress;
};

// Never destroyed: detached threads of the library may still use it while the
// process runs its exit handlers.
struct ActiveService {
  std::mutex mutex;
  std::shared_ptr<const ServiceIdentity> identity;
  const CTalk2Svr* object = nullptr;
};

ActiveService& Active() {
  static auto* active = new ActiveService;
  return *active;
}

std::shared_ptr<const ServiceIdentity> ActiveIdentity() {
  std::lock_guard<std::mutex> lock(Active().mutex);
  return Active().identity;
}

std::string ReadIniValue(const std::string& iniPath, const std::string& section, const std::string& key) {
  char buffer[2048] = {};
  GetPrivateProfileStringA(section.c_str(), key.c_str(), "", buffer, sizeof(buffer), iniPath.c_str());
  buffer[sizeof(buffer) - 1] = '\0';
  return buffer;
}

void WriteIniValue(const std::string& iniPath, const std::string& section, const std::string& key,
                   const std::string& value) {
  WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), iniPath.c_str());
  std::printf(":%s--%s----%s %s--- --%d\n", section.c_str(), key.c_str(), iniPath.c_str(), value.c_str(),
              static_cast<int>(GetLastError()));
  std::fflush(stdout);
}

constexpr char kWebreqFileName[] = "webreq.so";

std::string CurrentFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::current_path(error);
  return error ? std::string() : folder.string();
}

}  // namespace

struct UpdateCheckState {
  std::mutex mutex;
  tag_Check_Update_Info info;
  std::string contactAddress;
  std::wstring versionText;  // the host hands it in after Init, while the thread runs
  bool versionGiven = false;
  std::condition_variable versionArrived;
};

namespace {

constexpr std::chrono::milliseconds kVersionWait{1000};
// Long enough for a service that answers, short enough not to hold an exit up.
constexpr std::chrono::milliseconds kExitUploadWait{2000};

std::string VersionWithoutPoints(UpdateCheckState& state) {
  std::wstring version;
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    version = state.versionText;
  }
  std::erase(version, L'.');
  return WideToAnsiString(version);
}

// The update check as the start-up thread runs it: the address of the last check
// until this one answers, then what the service says, kept in main.ini as well.
std::string RunUpdateCheck(UpdateCheckState& state, const std::string& iniPath, const std::string& channelCode,
                           const std::function<void(const tag_Check_Update_Info&)>& applyOffer) {
  {
    std::unique_lock<std::mutex> lock(state.mutex);
    if (state.contactAddress.empty()) state.contactAddress = ReadIniValue(iniPath, "uinfo", "qq");
    // The host hands its version in right after Init; a check that ran before it
    // would tell the service no version at all.
    state.versionArrived.wait_for(lock, kVersionWait, [&state] { return state.versionGiven; });
  }
  const std::string version = VersionWithoutPoints(state);
  std::printf("开始获取客服QQ\n");
  tag_Check_Update_Info fetched;
  const std::string contact = CTalk2Svr::GetSetting(channelCode, fetched, version, false, nullptr);
  std::printf("获取客服QQ\n");
  {
    std::lock_guard<std::mutex> lock(state.mutex);
    state.info = fetched;
    state.contactAddress = contact;
  }
  // The address is kept before an offered update is applied: the upgrade window may
  // stay open until the host ends.
  WriteIniValue(iniPath, "uinfo", "qq", contact);
  if (fetched.hasUpdate && applyOffer) {
    std::printf("版本需要更新\n");
    std::fflush(stdout);
    applyOffer(fetched);
  }
  std::printf("获取QQ信息完成\n");
  std::fflush(stdout);
  return contact;
}

}  // namespace

CTalk2Svr::CTalk2Svr(HWND host, bool flag)
    : updateState_(std::make_shared<UpdateCheckState>()), host_(host), flag_(flag) {
  // The layout-editing mode belongs to this library's toolkit; it stays dormant for
  // every skin that does not ask for it, so installing it before any window is cheap.
  LayoutEdit::InstallLayoutEditMode();
}

CTalk2Svr::~CTalk2Svr() {
  // The start-up and upgrade threads use this object: their windows close and they end first.
  EndWindowThreads(kWindowThreadsWait, false);
  std::lock_guard<std::mutex> lock(Active().mutex);
  if (Active().object == this) {
    Active().object = nullptr;
    Active().identity.reset();
  }
}

void CTalk2Svr::Init(std::string& productCode) {
  productCode_ = productCode;
  serviceBaseAddress_ = ServiceBaseAddressSetting();
  {
    std::lock_guard<std::mutex> lock(Active().mutex);
    Active().object = this;
    Active().identity = std::make_shared<const ServiceIdentity>(ServiceIdentity{productCode_, serviceBaseAddress_});
  }

  for (const Branding& row : kBrandingTable) {
    if (productCode_ != row.productCode) continue;
    displayName_ = row.displayName;
    logo40_ = row.logo40;
    logo80_ = row.logo80;
    fullProductName_ = row.fullName;
    break;
  }

  const std::wstring ownFolder = GetOwnModuleFolder();
  IniPlacementInputs placement;
  placement.currentFolder = Utf8ToWide(CurrentFolder());
  placement.ownModuleFolder = ownFolder;
  placement.findWritableFolder = [] { return FindWritableIniFolder(UserIniFolders()); };
  iniPath_ = ChooseIniPath(placement);
  iniFolder_ = WideToAnsiString(FolderKeepingSeparator(AnsiToWide(iniPath_)));

  if (!UseHelmclientSkinArchive()) std::printf("Helmclient skin archive missing\n");

  SetBrowserEmulation();
  GetMacCode();
  GetPos();

  // The loader takes an ANSI path, as LoadLibraryA does.
  const std::string webreqPath = WideToAnsiString(ownFolder) + kWebreqFileName;
  if (!LoadWebreqLibrary(webreqPath)) ReportMissingWebreq(host_);
  if (const auto start = WebreqEntry<http_init_t>("http_init")) start();

  // The object outlives the start-up thread in the host; only an offered update reaches it.
  StartWindowThread([this, state = updateState_, iniPath = iniPath_, channel = channelCode_] {
    PrepareDiagnosticsFile(WideToAnsiString(FolderWithoutSeparator(GetOwnModuleFolder())) + "/log.ini");
    DeleteUpdateLeftovers(GetHostProgramFolder());
    RunUpdateCheck(*state, iniPath, channel, [this](const tag_Check_Update_Info& offer) { ApplyOffer(offer); });
  });
}

void CTalk2Svr::ApplyOffer(const tag_Check_Update_Info& offer) {
  if (offer.isquietly) {
    ApplyUpdatePackageFor(*this, nullptr);
    return;
  }
  if (host_) ::ShowWindow(host_, ::IsIconic(host_) ? SW_RESTORE : SW_SHOWNOACTIVATE);
  MessageWndUI(UpGrade, false, nullptr, false);
}

void CTalk2Svr::SetLogPath(std::wstring& folder) { logFolder_ = folder; }

std::wstring CTalk2Svr::GetLogPathW() { return logFolder_; }

void CTalk2Svr::SetVersionInfo(std::wstring& version) {
  {
    std::lock_guard<std::mutex> lock(updateState_->mutex);
    updateState_->versionText = version;
    updateState_->versionGiven = true;
  }
  updateState_->versionArrived.notify_all();
}

void CTalk2Svr::WriteValuetoIni(std::string section, std::string key, std::string value) {
  WriteIniValue(iniPath_, section, key, value);
}

std::string CTalk2Svr::GetValueByIni(std::string section, std::string key) {
  return ReadIniValue(iniPath_, section, key);
}

char* CTalk2Svr::GetMacCode() {
  if (machineId_.empty()) {
    machineId_ = GetValueByIni("uinfo", "mid");
    if (machineId_.empty()) {
      machineId_ = MakeMachineId(productCode_);
      WriteValuetoIni("uinfo", "mid", machineId_);
    }
  }
  return machineId_.data();
}

char* CTalk2Svr::GetPos() {
  if (channelCode_.empty()) channelCode_ = GetValueByIni("uinfo", "pos");
  return channelCode_.data();
}

std::wstring CTalk2Svr::GetCurrentPathW() { return GetHostProgramFolder(); }

std::wstring CTalk2Svr::Utf8toUnicode(std::string text) { return Utf8ToWide(text); }

std::string CTalk2Svr::Utf8toANSI(std::string text) { return WideToAnsiString(Utf8ToWide(text)); }

std::string CTalk2Svr::post_message(std::string, std::string&, int*) { return {}; }

std::string CTalk2Svr::urlencode_message(std::string&) { return {}; }

std::string CTalk2Svr::get_message(std::string url, int*, std::string tag) { return GetWithBoundedWait(url, tag); }

std::string CTalk2Svr::GetSetting(std::string channel, tag_Check_Update_Info& info, std::string version,
                                  bool preferAfterSales, int* errorCode) {
  info = tag_Check_Update_Info{};
  const auto identity = ActiveIdentity();
  const std::string productCode = identity ? identity->productCode : std::string();
  const std::string baseAddress = identity ? identity->baseAddress : ServiceBaseAddressSetting();
  const std::string url = BuildUpdateCheckUrl(baseAddress, productCode, UrlEncodeWithWebreq(channel), version);
  const std::string reply = get_message(url, errorCode, "Talk2Svr::CTalk2Svr::GetSetting");
  if (!ParseUpdateReply(reply, preferAfterSales, info)) return {};
  return info.contactAddress;
}

char* CTalk2Svr::GetSettingQQ() {
  contactAddress_ = RunUpdateCheck(*updateState_, iniPath_, GetPos(),
                                   [this](const tag_Check_Update_Info& offer) { ApplyOffer(offer); });
  return contactAddress_.data();
}

void CTalk2Svr::GotoQQ() {
  const std::string contact = ContactAddress();
  std::printf("m_strQQ:%s\n", contact.c_str());
  std::fflush(stdout);
  if (!contact.empty()) OpenWebAddress(contact);
}

int CTalk2Svr::TongjiFunc(std::string& events, bool keepVisible) {
  if (!keepVisible) HideHostWindow(host_);
  StatsUploadJob job;
  job.record.mid = machineId_;
  job.record.app = GetValueByIni("uinfo", "app");
  job.record.ver = VersionWithoutPoints(*updateState_);
  job.record.pos = channelCode_;
  job.record.os = GetValueByIni("uinfo", "os");
  job.events = events;
  job.url = StatsServiceAddressSetting() + "/api/count/push";
  job.cipherKey = StatsCipherKeySetting();
  job.signText = StatsSignTextSetting();
  auto end = std::make_shared<StatsUploadEnd>();
  std::thread([job = std::move(job), end]() mutable { TongjiThreadProc(std::move(job), end); }).detach();
  // A hidden host is on its way out, and the end of the process would fail an upload
  // still under way: it waits for it a little, out of the user's sight.
  if (!keepVisible) end->WaitFor(kExitUploadWait);
  return 0;
}

namespace {

// Every value goes into the query encoded, so that a contact text cannot add or
// change parameters of the request.
int SendServiceRequest(const char* path, const std::vector<std::pair<const char*, std::string>>& values) {
  const auto identity = ActiveIdentity();
  const std::string productCode = identity ? identity->productCode : std::string();
  const std::string baseAddress = identity ? identity->baseAddress : ServiceBaseAddressSetting();
  std::string url = baseAddress + path + "?soft=" + UrlEncodeWithWebreq(productCode);
  for (const auto& [name, value] : values) url += std::string("&") + name + "=" + UrlEncodeWithWebreq(value);
  url += "&uid=" + UrlEncodeWithWebreq(productCode);
  const auto send = WebreqEntry<create_content_request_utf8_t>("create_content_request_utf8");
  if (send) send(url.c_str(), IgnoreWebreqReply, nullptr, 0);
  return 0;
}

}  // namespace

int CTalk2Svr::SendFeedBack(std::string& content, std::string& email, std::string& phone) {
  return SendServiceRequest("/api/soft/feedback", {{"content", content}, {"email", email}, {"phoneNo", phone}});
}

int CTalk2Svr::SendReport(std::string& content, std::string machineId, std::string email, std::string phone) {
  return SendServiceRequest("/api/soft/report",
                            {{"content", content}, {"email", email}, {"phoneNo", phone}, {"mid", machineId}});
}

tag_Check_Update_Info CTalk2Svr::UpdateInfo() const {
  std::lock_guard<std::mutex> lock(updateState_->mutex);
  return updateState_->info;
}

std::string CTalk2Svr::ContactAddress() const {
  std::lock_guard<std::mutex> lock(updateState_->mutex);
  return updateState_->contactAddress;
}

std::string CTalk2Svr::IniPath() const { return iniPath_; }

std::wstring CTalk2Svr::VersionText() const {
  std::lock_guard<std::mutex> lock(updateState_->mutex);
  return updateState_->versionText;
}

}  // namespace Talk2Svr
