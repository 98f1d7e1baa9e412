/*
 * Runs the control tree of one skinned window: layout, painting, lookup, focus, timers, notices,
 * fonts, images and scale. The resource folder, the zip and the shared images are common to the
 * process and sit behind one lock; the other images, the fonts and the tree belong to each
 * manager. NeedUpdate only marks the layout stale, and the next Paint or EnsureLayout carries it
 * out. EventDepth counts the callbacks in progress, so controls given to AddDelayedCleanup
 * meanwhile are deleted, and queued notices sent, when the outermost one ends.
 */
#include "DuiLib/PaintManager.h"

#include <algorithm>
#include <atomic>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "DuiLib/Container.h"
#include "OwnerScale.h"
#include "ResourceZip.h"
#include "TextCodec.h"
#include "platform/cairo_dc.h"
#include "platform/win32.h"

namespace DuiLib {
namespace {

struct SharedState {
  // Not recursive: code that holds it must not call FileExists, GetResourceFile or another method
  // that takes it, or the thread blocks itself.
  std::mutex lock;
  HINSTANCE instance = nullptr;
  CDuiString resourcePath;
  CResourceZip zip;
  // Images registered as shared are seen by every window; the first one of a name wins.
  std::map<CDuiString, std::unique_ptr<TImageInfo>> sharedImages;
};

// Atomic, so it can be set and read without the shared lock.
std::atomic<IControlExtensionUI*> g_defaultExtension{nullptr};

SharedState& Shared() {
  // Built at the first call, so it is ready even for code that runs during static initialisation.
  static SharedState state;
  return state;
}

CDuiString Lower(const wchar_t* text) {
  CDuiString s(text);
  s.MakeLower();
  return s;
}

// "dir/a.png" at 150 percent is "dir/a@150.png".
CDuiString ScaledName(const CDuiString& name, int scale) {
  // A dot counts as the start of an extension only after the last slash: "skin.v2/a" at 150
  // becomes "skin.v2/a@150". With no dot and no slash both searches give -1, and the suffix goes
  // at the end.
  int dot = name.ReverseFind(L'.');
  int slash = std::max(name.ReverseFind(L'/'), name.ReverseFind(L'\\'));
  CDuiString suffix;
  suffix.Format(L"@%d", scale);
  if (dot <= slash) return name + suffix;
  return name.Left(dot) + suffix + name.Mid(dot);
}

// A leading slash takes a name past the zip and the resource folder, straight to the disk.
bool IsAbsolute(const CDuiString& name) { return name.GetLength() > 0 && name.GetAt(0) == L'/'; }

bool ReadDiskFile(const std::string& path, std::vector<unsigned char>& out) {
  std::error_code error;
  // The error_code form answers false for a missing path instead of throwing. The test also turns
  // away folders, which a stream can open on some systems.
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  return true;
}

// Looks in the same places as GetResourceFile reads from. An open zip is the only source for
// relative names; the resource folder is not tried after it. The caller must not hold the shared
// lock.
bool FileExists(const CDuiString& name) {
  SharedState& shared = Shared();
  if (IsAbsolute(name)) {
    std::error_code error;
    return std::filesystem::is_regular_file(WideToUtf8(name.str()), error);
  }
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.zip.IsOpen()) return shared.zip.Contains(WideToUtf8(name.str()));
  std::error_code error;
  return std::filesystem::is_regular_file(WideToUtf8((shared.resourcePath + name).str()), error);
}

}  // namespace

// ------------------------------------------------------------ process-wide

void CPaintManagerUI::SetInstance(HINSTANCE instance) { Shared().instance = instance; }
HINSTANCE CPaintManagerUI::GetInstance() { return Shared().instance; }

CDuiString CPaintManagerUI::GetInstancePath() {
  wchar_t path[MAX_PATH + 1] = {0};
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  CDuiString folder(path, static_cast<int>(length));
  int slash = folder.ReverseFind(L'/');
  // The slash is kept, so a file name can be appended directly: "/opt/app/run" gives "/opt/app/".
  return slash >= 0 ? folder.Left(slash + 1) : CDuiString();
}

void CPaintManagerUI::SetResourcePath(const wchar_t* path) {
  CDuiString folder(path);
  // Folder and file name are later joined without a separator, so the slash has to be here. An
  // empty path stays empty, since a lone slash would mean the root of the disk.
  if (!folder.IsEmpty() && folder.GetAt(folder.GetLength() - 1) != L'/') folder += L'/';
  std::lock_guard<std::mutex> guard(Shared().lock);
  Shared().resourcePath = folder;
}

CDuiString CPaintManagerUI::GetResourcePath() {
  std::lock_guard<std::mutex> guard(Shared().lock);
  return Shared().resourcePath;
}

bool CPaintManagerUI::SetResourceZip(const void* data, unsigned int size, const wchar_t* password) {
  // A non-empty password is refused before the zip is touched, so one that is already open stays
  // in use.
  if (password && *password) return false;
  std::lock_guard<std::mutex> guard(Shared().lock);
  return Shared().zip.Open(data, size);
}

bool CPaintManagerUI::ResourceZipReadsWhole() {
  SharedState& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  // False also when no zip is open. The lock is held for the whole check, so resource reads in
  // other threads wait for it.
  return shared.zip.IsOpen() && shared.zip.EveryItemReads();
}

bool CPaintManagerUI::GetResourceFile(const wchar_t* name, std::vector<unsigned char>& out) {
  out.clear();
  if (!name || !*name) return false;
  CDuiString file(name);
  if (IsAbsolute(file)) return ReadDiskFile(WideToUtf8(file.str()), out);
  SharedState& shared = Shared();
  // Held through the read, so no other thread can close or replace the zip, or change the folder,
  // halfway.
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.zip.IsOpen()) return shared.zip.Read(WideToUtf8(file.str()), out);
  return ReadDiskFile(WideToUtf8((shared.resourcePath + file).str()), out);
}

void CPaintManagerUI::MessageLoop() {
  MSG msg;
  // GetMessageW gives 0 for WM_QUIT and -1 for an error; the comparison ends the loop on both.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

IControlExtensionUI* CPaintManagerUI::GetControlExtension() const {
  return m_pExtension ? m_pExtension : g_defaultExtension.load();
}

void CPaintManagerUI::SetDefaultControlExtension(IControlExtensionUI* extension) { g_defaultExtension = extension; }

void CPaintManagerUI::Term() {
  SharedState& shared = Shared();
  std::lock_guard<std::mutex> guard(shared.lock);
  // This frees the shared pictures, so no window may go on using a pointer that GetImage returned
  // for one of them.
  shared.sharedImages.clear();
  shared.zip.Close();
}

// ------------------------------------------------------------ the window

CPaintManagerUI::CPaintManagerUI() {
  // GetFontInfo hands out this font for ids that were never added.
  m_defaultFont.sFontName = L"微软雅黑";
  m_defaultFont.iSize = 12;
}

CPaintManagerUI::~CPaintManagerUI() {
  if (m_hInputContext) ImmDestroyContext(m_hInputContext);
  for (auto& timer : m_timers)
    if (m_hWndPaint) ::KillTimer(m_hWndPaint, timer.windowId);
  m_timers.clear();
  // The root and the other control pointers are cleared before the tree is deleted, so code run by
  // the controls' destructors finds no half-deleted control through the manager.
  CControlUI* root = m_pRoot;
  m_pRoot = nullptr;
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
  m_postPaint.clear();
  delete root;
  // These controls wait outside the root's tree and need their own delete; one still in the tree
  // would be deleted twice.
  for (auto* control : m_delayedCleanup) delete control;
  m_delayedCleanup.clear();
}

void CPaintManagerUI::Init(HWND hWnd, const wchar_t* name) {
  m_hWndPaint = hWnd;
  m_sName = name;
  m_shadow.Create(this);
  // SetInitSize may have run before the window existed, and PublishSkinSize records nothing for a
  // null window, so the size is published again here.
  PublishSkinSize(m_hWndPaint, m_szInitWindowSize);
  // Timers set before the window existed start now.
  if (m_hWndPaint)
    for (auto& timer : m_timers) ::SetTimer(m_hWndPaint, timer.windowId, timer.elapse, nullptr);
}

SIZE CPaintManagerUI::GetClientSize() const {
  RECT rc;
  if (m_hWndPaint) ::GetClientRect(m_hWndPaint, &rc);
  else rc = m_rcLayout;
  return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

// The stored size is unscaled and is scaled at each read. The size box, caption, round corner and
// minimum and maximum sizes work the same way, so a new scale needs no change to them.
SIZE CPaintManagerUI::GetInitSize() {
  SIZE size = m_szInitWindowSize;
  m_dpi.Scale(&size);
  return size;
}
void CPaintManagerUI::SetInitSize(int cx, int cy) {
  m_szInitWindowSize = SIZE{cx, cy};
  PublishSkinSize(m_hWndPaint, m_szInitWindowSize);
  // The window is resized only until a root is attached; after that a call just records and
  // publishes the size.
  if (!m_pRoot && m_hWndPaint) {
    SIZE size = GetInitSize();
    ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}
RECT CPaintManagerUI::GetSizeBox() {
  RECT rc = m_rcSizeBox;
  m_dpi.Scale(&rc);
  return rc;
}
void CPaintManagerUI::SetSizeBox(RECT rc) { m_rcSizeBox = rc; }
RECT CPaintManagerUI::GetCaptionRect() {
  RECT rc = m_rcCaption;
  m_dpi.Scale(&rc);
  return rc;
}
void CPaintManagerUI::SetCaptionRect(RECT rc) { m_rcCaption = rc; }
SIZE CPaintManagerUI::GetRoundCorner() {
  SIZE size = m_szRoundCorner;
  m_dpi.Scale(&size);
  return size;
}
void CPaintManagerUI::SetRoundCorner(int cx, int cy) { m_szRoundCorner = SIZE{cx, cy}; }
SIZE CPaintManagerUI::GetMinInfo() {
  SIZE size = m_szMinWindow;
  m_dpi.Scale(&size);
  return size;
}
void CPaintManagerUI::SetMinInfo(int cx, int cy) { m_szMinWindow = SIZE{cx, cy}; }
SIZE CPaintManagerUI::GetMaxInfo() {
  SIZE size = m_szMaxWindow;
  m_dpi.Scale(&size);
  return size;
}
void CPaintManagerUI::SetMaxInfo(int cx, int cy) { m_szMaxWindow = SIZE{cx, cy}; }

// Lowers the asked scale when the window, or one up its chain of owners, would not fit the work
// area at it. If the work area cannot be read, the asked DPI is applied as it is. SetScale makes
// no such check.
void CPaintManagerUI::SetDPI(int dpi) {
  CDPI asked;
  asked.SetDPI(dpi);
  RECT work{};
  if (::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
    const int fitting = FamilyFittingScale(m_hWndPaint, asked.GetScale(), m_szInitWindowSize, work.right - work.left,
                                           work.bottom - work.top);
    if (fitting != asked.GetScale()) asked.SetScale(fitting);
  }
  ApplyDPI(asked);
}

void CPaintManagerUI::SetScale(int percent) {
  CDPI asked;
  asked.SetScale(percent);
  ApplyDPI(asked);
}

void CPaintManagerUI::ApplyDPI(const CDPI& dpi) {
  int oldScale = m_dpi.GetScale();
  if (dpi.GetDPI() == m_dpi.GetDPI() && dpi.GetScale() == oldScale) return;
  // Taken before m_dpi changes, because it is compared below with the window's real size at the
  // old scale.
  const SIZE oldInitSize = GetInitSize();
  m_dpi = dpi;
  ResetDPIAssets();
  // The window grows or shrinks with its content; a maximised one keeps its size.
  if (m_hWndPaint && !::IsZoomed(m_hWndPaint) && oldScale != m_dpi.GetScale()) {
    RECT rc;
    ::GetWindowRect(m_hWndPaint, &rc);
    SIZE size{rc.right - rc.left, rc.bottom - rc.top};
    if (size.cx == oldInitSize.cx && size.cy == oldInitSize.cy) {
      // At its skin's size it stays so: no rounding adds up from scale to scale.
      size = GetInitSize();
    } else {
      auto rescaled = [&](LONG length) {
        // Half of oldScale is added to round to the nearest unit, and long long keeps the product
        // from overflowing. A length of 333 going from 100 to 150 percent gives (49950 + 50) / 100
        // = 500.
        return static_cast<LONG>((length * static_cast<long long>(m_dpi.GetScale()) + oldScale / 2) / oldScale);
      };
      size = SIZE{rescaled(size.cx), rescaled(size.cy)};
    }
    ::SetWindowPos(m_hWndPaint, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
  }
}

void CPaintManagerUI::ResetDPIAssets() {
  ClearImageCache();
  NeedUpdate();
  Invalidate();
}

// ------------------------------------------------------------ images

void CPaintManagerUI::ClearImageCache() {
  // Frees the pictures decoded from files, so pointers to them must not be kept across this call.
  // The resolved names go too, as they depend on the scale.
  m_loadedImages.clear();
  m_resolvedNames.clear();
}

const TImageInfo* CPaintManagerUI::LoadImageFile(const wchar_t* fileName, DWORD mask) {
  CDuiString key;
  // The mask is part of the key, so one file can be cached once for each mask: "a.png" with mask 0
  // is "a.png|00000000". RemoveImage splits the key at the bar.
  key.Format(L"%s|%08x", fileName, static_cast<unsigned>(mask));
  auto found = m_loadedImages.find(key);
  if (found != m_loadedImages.end()) return found->second.get();
  std::vector<unsigned char> bytes;
  // A failure is not remembered, so the file is looked for again at the next call.
  if (!GetResourceFile(fileName, bytes)) return nullptr;
  TImageInfo* image = CRenderEngine::LoadImageFromMemory(bytes.data(), bytes.size(), mask);
  if (!image) return nullptr;
  m_loadedImages[key].reset(image);
  return image;
}

CDuiString CPaintManagerUI::ResolveImageName(const wchar_t* name) {
  CDuiString base(name);
  int scale = m_dpi.GetScale();
  if (scale == 100) return base;
  auto known = m_resolvedNames.find(base);
  if (known != m_resolvedNames.end()) return known->second;
  CDuiString resolved = base;
  // The picture drawn for the scale, else one drawn for 200% shrunk to it: sharper than the 100% one enlarged.
  for (int candidate : {scale, 200}) {
    if (candidate == 200 && (scale < 100 || scale >= 200)) break;
    CDuiString scaled = ScaledName(base, candidate);
    bool shared;
    {
      // The lock must end with this block, because FileExists below takes it again for relative
      // names.
      std::lock_guard<std::mutex> guard(Shared().lock);
      shared = Shared().sharedImages.count(scaled) > 0;
    }
    if (m_registeredImages.count(scaled) || shared || FileExists(scaled)) {
      resolved = scaled;
      break;
    }
  }
  m_resolvedNames[base] = resolved;
  return resolved;
}

const TImageInfo* CPaintManagerUI::GetImage(const wchar_t* name) { return GetImageEx(name, 0); }

// The window's own registered pictures come first, then the shared ones, then files. The mask
// matters only for files; registered pictures are returned as they were added. The manager or the
// shared store keeps ownership of the result.
const TImageInfo* CPaintManagerUI::GetImageEx(const wchar_t* name, DWORD mask) {
  if (!name || !*name) return nullptr;
  CDuiString resolved = ResolveImageName(name);
  auto registered = m_registeredImages.find(resolved);
  if (registered != m_registeredImages.end()) return registered->second.get();
  {
    std::lock_guard<std::mutex> guard(Shared().lock);
    auto shared = Shared().sharedImages.find(resolved);
    if (shared != Shared().sharedImages.end()) return shared->second.get();
  }
  const TImageInfo* image = LoadImageFile(resolved, mask);
  if (image) {
    const CDuiString base(name);
    const int scale = m_dpi.GetScale();
    const_cast<TImageInfo*>(image)->nScale = resolved == base ? 100 : resolved == ScaledName(base, scale) ? scale : 200;
  }
  return image;
}

// Takes ownership of the image in each case. With a bad name, or a name already taken, the new
// image is deleted, so the caller must go on with the returned pointer and not with the one passed
// in.
const TImageInfo* CPaintManagerUI::AddImage(const wchar_t* name, TImageInfo* image, bool shared) {
  if (!name || !*name || !image) {
    delete image;
    return nullptr;
  }
  // The new picture may fit a scaled name that was resolved to something else before, so the
  // remembered answers are dropped.
  m_resolvedNames.clear();
  if (shared) {
    std::lock_guard<std::mutex> guard(Shared().lock);
    auto& slot = Shared().sharedImages[CDuiString(name)];
    if (slot) {
      delete image;
      return slot.get();
    }
    slot.reset(image);
    return image;
  }
  auto& slot = m_registeredImages[CDuiString(name)];
  if (slot) {
    delete image;
    return slot.get();
  }
  slot.reset(image);
  return image;
}

const TImageInfo* CPaintManagerUI::AddImage(const wchar_t* name, HBITMAP bitmap, int width, int height, bool alpha,
                                            bool shared) {
  cairo_surface_t* surface = bitmap ? GetBitmapCairoSurface(bitmap) : nullptr;
  if (!surface) return nullptr;
  cairo_surface_flush(surface);
  int surfaceWidth = cairo_image_surface_get_width(surface);
  int surfaceHeight = cairo_image_surface_get_height(surface);
  // A side of 0 or less, or longer than the bitmap's, means the full side: asking 500 of a bitmap
  // 300 wide gives 300.
  if (width <= 0 || width > surfaceWidth) width = surfaceWidth;
  if (height <= 0 || height > surfaceHeight) height = surfaceHeight;
  // The pixels are copied to a surface of the picture's own, so later changes to the bitmap do not
  // reach it.
  auto* image = new TImageInfo;
  image->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  image->nX = width;
  image->nY = height;
  image->bAlpha = alpha;
  cairo_t* cr = cairo_create(image->surface);
  // SOURCE copies the pixels together with their alpha instead of blending them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return AddImage(name, image, shared);
}

bool CPaintManagerUI::RemoveImage(const wchar_t* name) {
  if (!name || !*name) return false;
  const CDuiString resolved = ResolveImageName(name);
  // Cleared after the lookup above, since resolving a name stores it again.
  m_resolvedNames.clear();
  // Only this window's registered picture goes; one registered as shared stays for the other
  // windows.
  bool removed = m_registeredImages.erase(CDuiString(name)) > 0;
  // A picture decoded from a file goes too, at every mask it was loaded with.
  for (auto it = m_loadedImages.begin(); it != m_loadedImages.end();) {
    // Cutting at the last bar takes off just the mask, even if the file name has a bar in it.
    const CDuiString file = it->first.Left(it->first.ReverseFind(L'|'));
    if (file == name || file == resolved) {
      it = m_loadedImages.erase(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

void CPaintManagerUI::RemoveAllImages() {
  m_registeredImages.clear();
  ClearImageCache();
}

// Looks in the same order as GetImageEx but decodes nothing, so a file that exists and cannot be
// read as a picture still counts.
bool CPaintManagerUI::ImageExists(const wchar_t* name) {
  if (!name || !*name) return false;
  CDuiString resolved = ResolveImageName(name);
  if (m_registeredImages.count(resolved)) return true;
  {
    std::lock_guard<std::mutex> guard(Shared().lock);
    if (Shared().sharedImages.count(resolved)) return true;
  }
  return FileExists(resolved);
}

// ------------------------------------------------------------ fonts and defaults

int CPaintManagerUI::AddFont(int id, const wchar_t* name, int size, bool bold, bool underline, bool italic,
                             bool isDefault) {
  TFontInfo font;
  font.sFontName = name;
  font.iSize = size > 0 ? size : 12;
  font.bBold = bold;
  font.bUnderline = underline;
  font.bItalic = italic;
  m_fonts[id] = font;
  // The default is a copy; adding the same id again later does not change it unless isDefault is
  // set then too.
  if (isDefault) m_defaultFont = font;
  return id;
}

// The handle is really a pointer to a TFontInfo that the manager owns, not a native font, so it
// must not be given to system font calls or deleted.
HFONT CPaintManagerUI::GetFont(int id) { return reinterpret_cast<HFONT>(const_cast<TFontInfo*>(GetFontInfo(id))); }

const TFontInfo* CPaintManagerUI::GetFontInfo(int id) {
  auto found = m_fonts.find(id);
  // An unknown id gets the default font, so callers need no null check.
  return found == m_fonts.end() ? &m_defaultFont : &found->second;
}

void CPaintManagerUI::SetDefaultFont(const wchar_t* name, int size, bool bold, bool underline, bool italic) {
  m_defaultFont.sFontName = name;
  m_defaultFont.iSize = size > 0 ? size : 12;
  m_defaultFont.bBold = bold;
  m_defaultFont.bUnderline = underline;
  m_defaultFont.bItalic = italic;
}

void CPaintManagerUI::AddDefaultAttributeList(const wchar_t* controlName, const wchar_t* list) {
  // Names are lowered here and again at lookup, so "Button" and "button" share one entry. A second
  // list for a name replaces the first.
  m_defaultAttributes[Lower(controlName)] = list;
}

const wchar_t* CPaintManagerUI::GetDefaultAttributeList(const wchar_t* controlName) const {
  auto found = m_defaultAttributes.find(Lower(controlName));
  return found == m_defaultAttributes.end() ? nullptr : found->second.GetData();
}

// ------------------------------------------------------------ the tree

bool CPaintManagerUI::AttachDialog(CControlUI* root) {
  if (!root) return false;
  if (m_pRoot && m_pRoot != root) {
    CControlUI* old = m_pRoot;
    // Cleared first, so lookups made during the cleanup do not reach the old tree.
    // AddDelayedCleanup lets a handler inside the old tree replace the root, because deletion then
    // waits until the event ends.
    m_pRoot = nullptr;
    AddDelayedCleanup(old);
  }
  // These may point into the old tree. Attaching the same root again resets them too.
  m_pFocus = m_pEventHover = m_pEventClick = m_pEventKey = nullptr;
  m_pRoot = root;
  m_bUpdateNeeded = true;
  m_bFirstLayout = true;
  InitControls(root, nullptr);
  Invalidate();
  return true;
}

bool CPaintManagerUI::InitControls(CControlUI* control, CControlUI* parent) {
  if (!control) return false;
  control->SetManager(this, parent ? parent : control->GetParent(), true);
  return true;
}

void CPaintManagerUI::NameControl(CControlUI* control) {
  CDuiString name = control->GetName();
  if (name.IsEmpty()) return;
  // The first control of a name is the one FindControl finds.
  m_names.emplace(name, control);
}

void CPaintManagerUI::UnnameControl(CControlUI* control) {
  // Searched by control and not by name, so the entry is found even if the control's name has
  // changed since it was made.
  for (auto it = m_names.begin(); it != m_names.end();) {
    if (it->second == control) it = m_names.erase(it);
    else ++it;
  }
}

// Drops the manager's focus, hover, click, key, tooltip, timer, post-paint and name links to one
// control, which would dangle once it is deleted. Children are not covered; AddDelayedCleanup
// calls this for each control of the subtree.
void CPaintManagerUI::ReapObjects(CControlUI* control) {
  if (control == m_pEventKey) m_pEventKey = nullptr;
  if (control == m_pEventHover) m_pEventHover = nullptr;
  if (control == m_pToolTipControl) {
    HideToolTip();
    m_pToolTipControl = nullptr;
  }
  if (control == m_pEventClick) m_pEventClick = nullptr;
  if (control == m_pFocus) m_pFocus = nullptr;
  KillTimer(control);
  RemovePostPaint(control);
  UnnameControl(control);
}

void CPaintManagerUI::AddDelayedCleanup(CControlUI* control) {
  if (!control) return;
  // Whatever points at the control or its children forgets it now.
  control->FindControl(
      [](CControlUI* c, void* data) -> CControlUI* {
        static_cast<CPaintManagerUI*>(data)->ReapObjects(c);
        // Null means "not this one", so the search runs on through the whole subtree.
        return nullptr;
      },
      this, UIFIND_ALL);
  // While an event runs, the control or one of its children may still be on the call stack, so it
  // is only detached and queued. Outside events it is deleted at once, and the caller must not use
  // it afterwards.
  if (m_nEventDepth > 0) {
    control->SetManager(this, nullptr, false);
    m_delayedCleanup.push_back(control);
  } else {
    delete control;
  }
}

CPaintManagerUI::EventDepth::~EventDepth() {
  // Only the outermost scope flushes: a notice sent inside an event takes the depth from 1 to 2
  // and back to 1, and nothing is deleted yet.
  if (--manager->m_nEventDepth == 0) manager->FlushDelayedCleanup();
}

void CPaintManagerUI::FlushDelayedCleanup() {
  while (!m_delayedCleanup.empty()) {
    std::vector<CControlUI*> doomed;
    // Swapped out first, because a control's destructor may queue more controls; the outer loop
    // then takes those.
    doomed.swap(m_delayedCleanup);
    for (auto* control : doomed) delete control;
  }
  while (!m_asyncNotify.empty()) {
    // Copied and popped before it is sent: when the EventDepth below ends, it flushes again from
    // inside this loop and must not find the same notice.
    TNotifyUI msg = m_asyncNotify.front();
    m_asyncNotify.pop_front();
    EventDepth depth(this);
    // Indexed, because a notifier may change the list while it is told, and that would invalidate
    // an iterator.
    for (size_t i = 0; i < m_notifiers.size(); ++i) m_notifiers[i]->Notify(msg);
  }
}

namespace {
// Accepts the first control it is offered. The choice is made by the search flags: visible, hit by
// the point, topmost first.
CControlUI* FindByPoint(CControlUI* control, void* data) {
  (void)data;
  return control;
}
struct ClassSearch {
  const wchar_t* name;
  int index;
};
}  // namespace

CControlUI* CPaintManagerUI::FindControl(POINT pt) const {
  if (!m_pRoot) return nullptr;
  return m_pRoot->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

CControlUI* CPaintManagerUI::FindControl(const wchar_t* name) const {
  if (!name) return nullptr;
  auto found = m_names.find(CDuiString(name));
  return found == m_names.end() ? nullptr : found->second;
}

CControlUI* CPaintManagerUI::FindSubControlByPoint(CControlUI* parent, POINT pt) const {
  if (!parent) parent = m_pRoot;
  if (!parent) return nullptr;
  return parent->FindControl(FindByPoint, &pt, UIFIND_VISIBLE | UIFIND_HITTEST | UIFIND_TOP_FIRST);
}

// Walks the tree instead of using m_names, so the result lies under the given parent, and a
// control whose name gave way to an earlier duplicate can be found too.
CControlUI* CPaintManagerUI::FindSubControlByName(CControlUI* parent, const wchar_t* name) const {
  if (!parent) parent = m_pRoot;
  if (!parent || !name) return nullptr;
  return parent->FindControl(
      [](CControlUI* c, void* data) -> CControlUI* {
        return c->GetName() == static_cast<const wchar_t*>(data) ? c : nullptr;
      },
      const_cast<wchar_t*>(name), UIFIND_ALL);
}

CControlUI* CPaintManagerUI::FindSubControlByClass(CControlUI* parent, const wchar_t* className, int index) {
  if (!parent) parent = m_pRoot;
  if (!parent || !className) return nullptr;
  ClassSearch search{className, index};
  return parent->FindControl(
      [](CControlUI* c, void* data) -> CControlUI* {
        auto* s = static_cast<ClassSearch*>(data);
        if (wcscasecmp(c->GetClass(), s->name) != 0) return nullptr;
        // Counts down at each match: index 2 passes over two controls of the class and returns the
        // third. A negative index finds nothing.
        return s->index-- == 0 ? c : nullptr;
      },
      &search, UIFIND_ALL);
}

void CPaintManagerUI::LayoutRoot(RECT client) {
  m_rcLayout = client;
  // Cleared before the controls are placed, so a NeedUpdate raised during the layout stays set and
  // leads to another pass.
  m_bUpdateNeeded = false;
  m_bFirstLayout = false;
  // An empty client area, such as that of a minimised window, leaves the controls where they were.
  if (m_pRoot && client.right > client.left && client.bottom > client.top) m_pRoot->SetPos(client, false);
}

// Lays out at once for callers that need positions before the next paint. Without a native window
// the flag stays set, and Paint does the work with the last known rectangle.
void CPaintManagerUI::EnsureLayout() {
  if (!m_bUpdateNeeded || !m_pRoot || !m_hWndPaint) return;
  RECT client;
  ::GetClientRect(m_hWndPaint, &client);
  LayoutRoot(client);
}

void CPaintManagerUI::NeedUpdate() {
  m_bUpdateNeeded = true;
  if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate() {
  if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, nullptr, FALSE);
}

void CPaintManagerUI::Invalidate(const RECT& rc) {
  if (m_hWndPaint) ::InvalidateRect(m_hWndPaint, &rc, FALSE);
}

void CPaintManagerUI::Paint(HDC hDC, const RECT& rcPaint) {
  if (!m_pRoot) return;
  if (m_bUpdateNeeded) {
    RECT client;
    if (m_hWndPaint) ::GetClientRect(m_hWndPaint, &client);
    else client = m_rcLayout;
    LayoutRoot(client);
  }
  if (m_dwWindowBkColor) CRenderEngine::DrawColor(hDC, rcPaint, m_dwWindowBkColor);
  {
    CClipScope clip(hDC, rcPaint);
    m_pRoot->DoPaint(hDC, rcPaint, nullptr);
  }
  // Painted from a copy, because a control may add or remove a post-painter while it draws. The
  // tooltip comes after these, so it lies on top.
  std::vector<CControlUI*> post = m_postPaint;
  for (auto* control : post) control->DoPostPaint(hDC, rcPaint);
  HideToolTipOfMovedControl();
  PaintToolTip(hDC);
}

// ------------------------------------------------------------ focus, capture, timers

void CPaintManagerUI::SetFocus(CControlUI* control) {
  if (control == m_pFocus) return;
  // Keeps controls that a handler gives to AddDelayedCleanup alive until both events and notices
  // below are done.
  EventDepth depth(this);
  if (m_pFocus) {
    TEventUI event;
    event.Type = UIEVENT_KILLFOCUS;
    // The control that loses the focus is told which one was asked to take it, or null if none
    // was.
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    CControlUI* old = m_pFocus;
    // Cleared before the event, so a handler that calls SetFocus itself does not send the loss a
    // second time.
    m_pFocus = nullptr;
    old->Event(event);
    SendNotify(old, DUI_MSGTYPE_KILLFOCUS);
  }
  // Checked after the old control has let go, so its handlers may still hide or disable the new
  // one. A control that fails the test leaves the window with no focus.
  if (control && control->GetManager() == this && control->IsVisible() && control->IsEnabled()) {
    m_pFocus = control;
    TEventUI event;
    event.Type = UIEVENT_SETFOCUS;
    event.pSender = control;
    event.dwTimestamp = GetTickCount();
    control->Event(event);
    SendNotify(control, DUI_MSGTYPE_SETFOCUS);
  }
}

void CPaintManagerUI::SetInputMethodCaret(const RECT* caret) {
  if (!m_hWndPaint) return;
  if (!caret) {
    // Detaches only the context made here; one that was attached from elsewhere is left alone.
    if (m_hInputContext && ImmGetContext(m_hWndPaint) == m_hInputContext) ImmAssociateContext(m_hWndPaint, nullptr);
    return;
  }
  // Made at the first caret and kept for later ones; the destructor frees it.
  if (!m_hInputContext) m_hInputContext = ImmCreateContext();
  COMPOSITIONFORM form;
  form.dwStyle = CFS_POINT;
  // The lower left corner of the caret, so the composition window opens below the text line and
  // not over it.
  form.ptCurrentPos = POINT{caret->left, caret->bottom};
  ImmSetCompositionWindow(m_hInputContext, &form);
  if (ImmGetContext(m_hWndPaint) != m_hInputContext) ImmAssociateContext(m_hWndPaint, m_hInputContext);
}

void CPaintManagerUI::SetCapture() {
  if (m_hWndPaint) ::SetCapture(m_hWndPaint);
  m_bMouseCapture = true;
}

void CPaintManagerUI::ReleaseCapture() {
  // The native call names no window and would release the capture of another one, so it is made
  // only when this manager took the capture.
  if (m_hWndPaint && m_bMouseCapture) ::ReleaseCapture();
  m_bMouseCapture = false;
}

bool CPaintManagerUI::SetTimer(CControlUI* control, UINT timerId, UINT elapse) {
  if (!control) return false;
  for (auto& timer : m_timers)
    if (timer.control == control && timer.localId == timerId) {
      // Setting a timer that exists changes its interval and keeps its window id, so a control has
      // one entry for each of its ids.
      timer.elapse = elapse;
      if (m_hWndPaint) ::SetTimer(m_hWndPaint, timer.windowId, elapse, nullptr);
      return true;
    }
  // Controls choose their own ids, and two may choose the same one. Each entry therefore gets a
  // second id for the window.
  TimerEntry entry{control, timerId, m_nextTimerId++, elapse};
  // After 0xF000 has been given out, numbering goes back to 0x1000.
  if (m_nextTimerId > 0xF000) m_nextTimerId = 0x1000;
  // Before the window exists the entry is only stored; Init starts it. If the system refuses the
  // timer, nothing is stored.
  if (m_hWndPaint && !::SetTimer(m_hWndPaint, entry.windowId, elapse, nullptr)) return false;
  m_timers.push_back(entry);
  return true;
}

bool CPaintManagerUI::KillTimer(CControlUI* control, UINT timerId) {
  for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
    if (it->control == control && it->localId == timerId) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->windowId);
      m_timers.erase(it);
      return true;
    }
  return false;
}

void CPaintManagerUI::KillTimer(CControlUI* control) {
  for (auto it = m_timers.begin(); it != m_timers.end();) {
    if (it->control == control) {
      if (m_hWndPaint) ::KillTimer(m_hWndPaint, it->windowId);
      it = m_timers.erase(it);
    } else {
      ++it;
    }
  }
}

void CPaintManagerUI::SetCursorShape(int cursorId) {
  ::SetCursor(::LoadCursorW(nullptr, MAKEINTRESOURCEW(cursorId ? cursorId : 32512)));
}

// ------------------------------------------------------------ notifications

bool CPaintManagerUI::AddNotifier(INotifyUI* notifier) {
  // A second entry would make the notifier hear each notice twice, so duplicates are refused, as
  // is null.
  if (!notifier || std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) return false;
  m_notifiers.push_back(notifier);
  return true;
}

bool CPaintManagerUI::RemoveNotifier(INotifyUI* notifier) {
  auto found = std::find(m_notifiers.begin(), m_notifiers.end(), notifier);
  if (found == m_notifiers.end()) return false;
  m_notifiers.erase(found);
  return true;
}

void CPaintManagerUI::SendNotify(TNotifyUI& msg, bool async) {
  msg.ptMouse = m_ptLastMousePos;
  msg.dwTimestamp = GetTickCount();
  if (async) {
    m_asyncNotify.push_back(msg);
    // During an event the notice waits until the outermost one ends. With none running it is sent
    // right here, before SendNotify returns.
    if (m_nEventDepth == 0) FlushDelayedCleanup();
    return;
  }
  EventDepth depth(this);
  // A notifier may remove itself while it is told.
  std::vector<INotifyUI*> notifiers = m_notifiers;
  // The copy keeps the loop valid when the list changes. The search passes over a notifier that an
  // earlier one removed, whose pointer may be dead by now; one added meanwhile first hears the
  // next notice.
  for (auto* notifier : notifiers)
    if (std::find(m_notifiers.begin(), m_notifiers.end(), notifier) != m_notifiers.end()) notifier->Notify(msg);
}

void CPaintManagerUI::SendNotify(CControlUI* control, const wchar_t* type, WPARAM wParam, LPARAM lParam, bool async) {
  TNotifyUI msg;
  msg.pSender = control;
  msg.sType = type;
  msg.wParam = wParam;
  msg.lParam = lParam;
  SendNotify(msg, async);
}

bool CPaintManagerUI::AddPreMessageFilter(IMessageFilterUI* filter) {
  if (!filter || std::find(m_preFilters.begin(), m_preFilters.end(), filter) != m_preFilters.end()) return false;
  m_preFilters.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemovePreMessageFilter(IMessageFilterUI* filter) {
  auto found = std::find(m_preFilters.begin(), m_preFilters.end(), filter);
  if (found == m_preFilters.end()) return false;
  m_preFilters.erase(found);
  return true;
}

bool CPaintManagerUI::AddMessageFilter(IMessageFilterUI* filter) {
  if (!filter || std::find(m_filters.begin(), m_filters.end(), filter) != m_filters.end()) return false;
  m_filters.push_back(filter);
  return true;
}

bool CPaintManagerUI::RemoveMessageFilter(IMessageFilterUI* filter) {
  auto found = std::find(m_filters.begin(), m_filters.end(), filter);
  if (found == m_filters.end()) return false;
  m_filters.erase(found);
  return true;
}

bool CPaintManagerUI::AddPostPaint(CControlUI* control) {
  if (!control || std::find(m_postPaint.begin(), m_postPaint.end(), control) != m_postPaint.end()) return false;
  // The pointer is not owned; ReapObjects takes it out when the control is cleaned up.
  m_postPaint.push_back(control);
  return true;
}

bool CPaintManagerUI::RemovePostPaint(CControlUI* control) {
  auto found = std::find(m_postPaint.begin(), m_postPaint.end(), control);
  if (found == m_postPaint.end()) return false;
  m_postPaint.erase(found);
  return true;
}

}  // namespace DuiLib
