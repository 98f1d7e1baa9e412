// ZROCR's PDF page renderer: reads a PDF's page count and draws a range of its
// pages into numbered PNG pictures 794 pixels wide, for the OCR service. One
// record serves one call; every call has its own MuPDF context, so threads may
// render at the same time.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "platform/message.h"

struct fz_colorspace;
struct fz_context;
struct fz_document;
struct fz_stream;

// Posted (never sent) after each drawn page: wParam the caller's tag, lParam
// the share of the run's first half done, 0 to below 50.
constexpr UINT WM_PDF_PROGRESS = WM_USER + 202;

class MuPDFConvert {
 public:
  MuPDFConvert() = default;
  ~MuPDFConvert();
  MuPDFConvert(const MuPDFConvert&) = delete;
  MuPDFConvert& operator=(const MuPDFConvert&) = delete;

  // The number of pages; 0 when the document needs a password; -1 when it
  // cannot be opened.
  int GetPageCount(const wchar_t* pdfPath);

  // Draws the pages *first (0-based) up to *last (one past the end; -1 for all)
  // to prefix + page number (three digits at least) + ".png". *last is lowered
  // to the page count, and for -1 *first becomes 0. prefix and password are in
  // the ANSI code page; password may be null. False when the document cannot be
  // opened, the password is missing or refused, or no page of the range could be
  // drawn. A page that cannot be drawn (one a damaged file has lost) gets no
  // picture, and the others are drawn all the same.
  bool ConvertToPng(const wchar_t* pdfPath, const char* prefix, int* first, int* last, HWND notifyWindow,
                    WPARAM tag, const char* password);

  // Called on the converting thread once each page has been drawn, with its number
  // (1-based), before the next page is: the caller takes the page there and then, so that
  // the pictures never pile up ahead of it. A page that could not be read comes too,
  // without a picture, so the caller can count it as failed. With a handler no progress is posted: the
  // caller's own progress counts the pages it has taken.
  void SetPageDrawn(std::function<void(int pageNumber)> pageDrawn) { pageDrawn_ = std::move(pageDrawn); }

  // Draws one page (1-based) to its PNG file; failures raise a MuPDF error.
  void DrawPage(fz_context* context, fz_document* document, int pageNumber);
  // DrawPage, false where it raised its error (the page then has no file).
  bool DrawPageIfReadable(fz_context* context, fz_document* document, int pageNumber);

 private:
  bool Open(const wchar_t* pdfPath);
  void Release();

  fz_colorspace* colorSpace_ = nullptr;  // MuPDF's device RGB, set with the context
  fz_document* document_ = nullptr;
  fz_stream* stream_ = nullptr;
  fz_context* context_ = nullptr;
  int useDisplayList_ = 1;
  int antiAliasBits_ = 8;
  std::string outputPattern_;  // UTF-8, not cut: a long prefix names the files it asks for
  float resolution_ = 72.0f;
  float rotation_ = 0.0f;
  int resolutionGiven_ = 0;
  int widthLimit_ = 0;
  int heightLimit_ = 0;
  int fit_ = 0;
  fz_colorspace* pixmapColorSpace_ = nullptr;
  int keepAlpha_ = 0;
  int invert_ = 0;
  float gamma_ = 1.0f;
  std::string fileName_;      // UTF-8, for error texts
  std::string pageFileName_;  // kept here: MuPDF errors unwind without running destructors
  std::function<void(int)> pageDrawn_;
};

// The scale that draws a page whose box ends at pageRight 794 pixels wide at
// the given resolution; false for a page without width, which has no such scale.
bool PageZoom(float resolution, float pageRight, float& zoom);

