/*
 * Renders PDF pages to PNG files through MuPDF and counts a document's pages. GetPageCount and
 * ConvertToPng run the same course: Open fills the context, stream and document members, the work
 * runs inside an fz_try, and Release drops everything before the result is returned. ConvertToPng
 * walks the page range through DrawPageIfReadable, which turns a MuPDF error into false, so one
 * bad page does not end the run. MuPDF errors unwind by longjmp, so locals changed inside a try
 * are named in fz_var and strings are built outside it.
 */
#include "pdf/MuPDFConvert.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <log4cplus/logger.h>
#include <log4cplus/loggingmacros.h>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "common/PictureBounds.h"
#include "pdf/PngWriter.h"
#include "platform/win32.h"
#include "workflow/PageFileName.h"

namespace {

constexpr float kPageWidthPixels = 794.0f;

// MuPDF writes its warnings and errors to stderr unless told otherwise; they
// belong in our log.
void LogMuPdfWarning(void*, const char* message) {
  LOG4CPLUS_WARN(log4cplus::Logger::getRoot(), "MuPDF: " << message);
}

void LogMuPdfError(void*, const char* message) {
  LOG4CPLUS_ERROR(log4cplus::Logger::getRoot(), "MuPDF: " << message);
}

// The PNG writer expects colour values that are not premultiplied by alpha.
void UnpremultiplyAlpha(fz_context* context, fz_pixmap* pixmap) {
  int components = fz_pixmap_components(context, pixmap);
  // Without an alpha channel, or with alpha as the sole channel, there is no colour to divide.
  if (!fz_pixmap_alpha(context, pixmap) || components < 2) return;
  unsigned char* row = fz_pixmap_samples(context, pixmap);
  for (int y = 0; y < fz_pixmap_height(context, pixmap); ++y, row += fz_pixmap_stride(context, pixmap)) {
    for (int x = 0; x < fz_pixmap_width(context, pixmap); ++x) {
      unsigned char* pixel = row + x * components;
      // Alpha is the last component of a pixel. A colour of 64 stored at alpha 128 goes back to
      // about 127.
      int alpha = pixel[components - 1];
      for (int c = 0; c < components - 1; ++c) pixel[c] = static_cast<unsigned char>(fz_div255(pixel[c], alpha));
    }
  }
}

}  // namespace

bool PageZoom(float resolution, float pageRight, float& zoom) {
  // Written as a negated comparison so that NaN is refused along with zero and negative widths.
  if (!(pageRight > 0.0f) || !std::isfinite(pageRight)) return false;
  // At 72 dpi a page ending at 595 points gets 794 / 595, about 1.33; a resolution of 144 doubles
  // that. A minute pageRight can overflow the quotient, hence the second finite check.
  zoom = resolution / 72.0f * kPageWidthPixels / pageRight;
  return std::isfinite(zoom);
}

MuPDFConvert::~MuPDFConvert() { Release(); }

// The context goes last because the other two drops need it. Each pointer is cleared, so the
// destructor may call this again after a finished job.
void MuPDFConvert::Release() {
  if (stream_) fz_drop_stream(context_, stream_);
  stream_ = nullptr;
  if (document_) fz_drop_document(context_, document_);
  document_ = nullptr;
  if (context_) fz_drop_context(context_);
  context_ = nullptr;
}

// On failure the members may be partly filled, and the caller has to call Release. It expects them
// empty on entry, which holds because both callers release before they return.
bool MuPDFConvert::Open(const wchar_t* pdfPath) {
  context_ = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!context_) return false;
  fz_set_warning_callback(context_, LogMuPdfWarning, nullptr);
  fz_set_error_callback(context_, LogMuPdfError, nullptr);
  fileName_ = pdfPath ? WideToUtf8(pdfPath) : std::string();
  fz_context* context = context_;
  bool opened = false;
  fz_var(opened);
  fz_try(context) {
    fz_register_document_handlers(context);
    fz_set_aa_level(context, antiAliasBits_);
    // A borrowed reference that belongs to the context, so Release does not drop it.
    colorSpace_ = fz_device_rgb(context);
    pixmapColorSpace_ = colorSpace_;
    stream_ = fz_open_file(context, fileName_.c_str());
    // The fixed ".pdf" picks the document handler, whatever the file's own name ends in.
    if (stream_) document_ = fz_open_document_with_stream(context, ".pdf", stream_);
    opened = stream_ && document_;
  }
  fz_catch(context) { opened = false; }
  return opened;
}

int MuPDFConvert::GetPageCount(const wchar_t* pdfPath) {
  if (!Open(pdfPath)) {
    Release();
    return -1;
  }
  fz_context* context = context_;
  int count = -1;
  fz_var(count);
  fz_try(context) {
    // Asked before counting, since the pages of a locked document cannot be relied on to be
    // readable.
    if (fz_needs_password(context, document_)) {
      count = 0;
    } else {
      count = fz_count_pages(context, document_);
      // A repaired, damaged file may open with no page at all: a document that
      // cannot be read, which 0 would call protected.
      if (count == 0) count = -1;
    }
  }
  fz_catch(context) count = -1;
  Release();
  return count;
}

bool MuPDFConvert::ConvertToPng(const wchar_t* pdfPath, const char* prefix, int* first, int* last,
                                HWND notifyWindow, WPARAM tag, const char* password) {
  if (!first || !last) return false;
  // Both conversions happen before the fz_try, where a MuPDF error would jump past the strings'
  // destructors.
  outputPattern_ = prefix ? AnsiToUtf8(prefix) : std::string();
  std::string passwordUtf8 = password ? AnsiToUtf8(password) : std::string();
  if (!Open(pdfPath)) {
    Release();
    return false;
  }
  fz_context* context = context_;
  bool drawn = false;
  fz_var(drawn);
  fz_try(context) {
    // A password is tried only when the document asks for one; one given for an open document is
    // ignored.
    if (!fz_needs_password(context, document_) ||
        (password && fz_authenticate_password(context, document_, passwordUtf8.c_str()))) {
      int count = fz_count_pages(context, document_);
      // With 5 pages, a request for 2 to 10 becomes 2 to 5 and draws pages 3, 4 and 5. The caller
      // sees the changed bounds.
      if (*last == -1) {
        *last = count;
        *first = 0;
      } else if (count < *last) {
        *last = count;
      }
      // A page that cannot be drawn costs only itself: it has no picture, which
      // the caller counts as a failed page, and the pages after it are drawn.
      int pagesDrawn = 0;
      for (int i = *first; i < *last; ++i) {
        if (DrawPageIfReadable(context, document_, i + 1)) ++pagesDrawn;
        // For a range of 0 to 4 the posted values are 0, 12, 25 and 37. The divisor cannot be 0,
        // as the loop body runs only while *first is below *last.
        if (pageDrawn_)
          pageDrawn_(i + 1);
        else
          PostMessageW(notifyWindow, WM_PDF_PROGRESS, tag, static_cast<LPARAM>((i - *first) * 50 / (*last - *first)));
      }
      // A document without a page, or none of whose pages could be drawn, gives
      // nothing to recognise: the file fails.
      drawn = count > 0 && (pagesDrawn > 0 || *first >= *last);
    }
  }
  // Catches errors from the password check and the page count; those of single pages have already
  // ended in DrawPageIfReadable.
  fz_catch(context) drawn = false;
  std::fill(passwordUtf8.begin(), passwordUtf8.end(), '\0');
  Release();
  return drawn;
}

bool MuPDFConvert::DrawPageIfReadable(fz_context* context, fz_document* document, int pageNumber) {
  bool drawn = false;
  fz_var(drawn);
  fz_try(context) {
    DrawPage(context, document, pageNumber);
    // Reached only when DrawPage returned normally, because an error jumps straight to the
    // fz_catch.
    drawn = true;
  }
  fz_catch(context) drawn = false;
  return drawn;
}

void MuPDFConvert::DrawPage(fz_context* context, fz_document* document, int pageNumber) {
  pageFileName_ = PageFileName(outputPattern_, pageNumber, ".png");
  fz_page* page = nullptr;
  fz_display_list* list = nullptr;
  fz_device* device = nullptr;
  fz_pixmap* pixmap = nullptr;
  // These four are assigned inside the tries and dropped after a possible jump; without fz_var
  // their values could be lost there.
  fz_var(page);
  fz_var(list);
  fz_var(device);
  fz_var(pixmap);

  // A file cut short keeps its page tree, whose later pages then point at objects
  // that are gone; MuPDF would draw those as blank pages, which would pass for pages
  // without text.
  pdf_document* pdf = pdf_specifics(context, document);
  fz_try(context) {
    if (pdf && !pdf_is_dict(context, pdf_lookup_page_obj(context, pdf, pageNumber - 1)))
      fz_throw(context, FZ_ERROR_GENERIC, "page object missing");
    page = fz_load_page(context, document, pageNumber - 1);
  }
  // Nothing needs dropping yet: the page is the first thing acquired.
  fz_catch(context) fz_throw(context, FZ_ERROR_GENERIC, "cannot load page %d in file '%s'", pageNumber, fileName_.c_str());

  if (useDisplayList_) {
    fz_try(context) {
      // The page is recorded once at its own size; zoom and rotation are applied when the list is
      // played back below.
      list = fz_new_display_list(context, fz_bound_page(context, page));
      device = fz_new_list_device(context, list);
      fz_run_page(context, page, device, fz_identity, nullptr);
      fz_close_device(context, device);
    }
    fz_always(context) {
      fz_drop_device(context, device);
      // Cleared because the same variable later holds the drawing device and is dropped again in
      // the last fz_always.
      device = nullptr;
    }
    // The last fz_always is not reached from here, so the list and page have to be dropped before
    // the error is passed on.
    fz_catch(context) {
      fz_drop_display_list(context, list);
      fz_drop_page(context, page);
      fz_throw(context, FZ_ERROR_GENERIC, "cannot draw page %d in file '%s'", pageNumber, fileName_.c_str());
    }
  }

  fz_try(context) {
    fz_rect bounds = fz_bound_page(context, page);
    float zoom = 0.0f;
    if (!PageZoom(resolution_, bounds.x1, zoom))
      fz_throw(context, FZ_ERROR_GENERIC, "page %d in file '%s' has no width", pageNumber, fileName_.c_str());
    fz_matrix matrix = fz_pre_rotate(fz_scale(zoom, zoom), rotation_);
    fz_rect transformed = fz_transform_rect(bounds, matrix);
    // Measured after rotation, so the limits below apply to the picture as it will be written, not
    // to the unrotated page.
    fz_irect pixelBox = fz_round_rect(transformed);

    int widthLimit = widthLimit_;
    int heightLimit = heightLimit_;
    // A limit of 0 means none. With a given resolution, a limit the page already meets is switched
    // off, so limits can only shrink the picture; otherwise they may enlarge it too.
    if (resolutionGiven_) {
      if (widthLimit && pixelBox.x1 - pixelBox.x0 <= widthLimit) widthLimit = 0;
      if (heightLimit && pixelBox.y1 - pixelBox.y0 <= heightLimit) heightLimit = 0;
    }
    if (widthLimit || heightLimit) {
      float scaleX = widthLimit / (transformed.x1 - transformed.x0);
      float scaleY = heightLimit / (transformed.y1 - transformed.y0);
      // With fit_ each side is scaled to its own limit, which may change the proportions; a side
      // without a limit keeps its size.
      if (fit_) {
        if (!widthLimit) scaleX = 1.0f;
        if (!heightLimit) scaleY = 1.0f;
      } else {
        // An unset limit has produced a scale of 0, which would win the minimum, so it takes the
        // other side's scale. A 794 x 1123 page limited to width 400 gets about 0.504 on both
        // sides and comes out about 566 high.
        if (!widthLimit) scaleX = scaleY;
        if (!heightLimit) scaleY = scaleX;
        scaleX = scaleY = std::min(scaleX, scaleY);
      }
      matrix = fz_concat(matrix, fz_scale(scaleX, scaleY));
      transformed = fz_transform_rect(bounds, matrix);
      pixelBox = fz_round_rect(transformed);
    }

    // A page's size is the file's to say: one too large to hold is refused, not drawn.
    if (!picture_bounds::FitsDecodeBudget(std::int64_t(pixelBox.x1) - pixelBox.x0, std::int64_t(pixelBox.y1) - pixelBox.y0))
      fz_throw(context, FZ_ERROR_GENERIC, "page %d in file '%s' is too large to draw (%d x %d)", pageNumber,
               fileName_.c_str(), pixelBox.x1 - pixelBox.x0, pixelBox.y1 - pixelBox.y0);
    pixmap = fz_new_pixmap_with_bbox(context, pixmapColorSpace_, pixelBox, nullptr, keepAlpha_);
    if (keepAlpha_)
      fz_clear_pixmap(context, pixmap);
    else
      fz_clear_pixmap_with_value(context, pixmap, 255);

    device = fz_new_draw_device(context, fz_identity, pixmap);
    if (list)
      fz_run_display_list(context, list, device, matrix, transformed, nullptr);
    else
      fz_run_page(context, page, device, matrix, nullptr);
    // Closing finishes any pending drawing, so it must come before the pixels are changed or
    // written.
    fz_close_device(context, device);
    fz_drop_device(context, device);
    device = nullptr;

    if (invert_) fz_invert_pixmap(context, pixmap);
    if (gamma_ != 1.0f) fz_gamma_pixmap(context, pixmap, gamma_);
    // Comes last of the pixel changes, directly before the writer reads the samples.
    if (keepAlpha_) UnpremultiplyAlpha(context, pixmap);
    if (!WriteFastPng(pageFileName_, fz_pixmap_samples(context, pixmap), fz_pixmap_width(context, pixmap),
                      fz_pixmap_height(context, pixmap), fz_pixmap_stride(context, pixmap),
                      fz_pixmap_components(context, pixmap)))
      fz_throw(context, FZ_ERROR_GENERIC, "cannot write %s", pageFileName_.c_str());
  }
  fz_always(context) {
    // Runs after success and failure alike; whatever was never acquired is still null, which
    // MuPDF's drop functions accept.
    fz_drop_device(context, device);
    fz_drop_pixmap(context, pixmap);
    fz_drop_display_list(context, list);
    fz_drop_page(context, page);
  }
  fz_catch(context) fz_rethrow(context);
  // MuPDF holds back repeated warnings to count them; flushing here puts them in the log with the
  // page that caused them.
  fz_flush_warnings(context);
}
