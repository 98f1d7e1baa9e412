/*
 * Re-saves a PDF through MuPDF and takes the password for it from a file that is deleted once
 * opened. ResavePdf opens the source, authenticates if needed, saves to the part path of a
 * CPartFile and commits after MuPDF has been shut down. Its outcome is set ahead of each risky
 * step, so an exception leaves it naming the stage that failed.
 */
#include "PdfResave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>
}

#include "platform/partfile.h"

namespace docwright {
namespace {

constexpr off_t kLargestPassword = 1024;

// MuPDF's own messages would go to stderr; the one error that matters is
// reported by the caller from the caught exception.
void DropMessage(void*, const char*) {}

}  // namespace

std::optional<std::string> TakePasswordFromHandOver(const std::string& path, std::string& error) {
  // O_NOFOLLOW makes the open fail when the last path component is a symbolic link. The checks
  // below use the descriptor, so they describe the very file that is read.
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "the password hand-over file cannot be opened";
    return std::nullopt;
  }
  struct stat info {};
  bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
  // Deletion comes before the mode and size checks, so a file of this user refused by them is
  // removed too; another user's file stays. Mode 0600 passes, while 0640 leaves 040 under the mask
  // and is refused.
  if (ours) unlink(path.c_str());
  if (!ours || (info.st_mode & 077) != 0 || info.st_size > kLargestPassword) {
    close(fd);
    error = "the password hand-over file is not a private file of this user";
    return std::nullopt;
  }
  std::string password(static_cast<size_t>(info.st_size), '\0');
  // An empty file yields an empty password, not a failure. A short read or -1 differs from the
  // size and is refused below.
  ssize_t read = password.empty() ? 0 : ::read(fd, password.data(), password.size());
  close(fd);
  if (read != static_cast<ssize_t>(password.size())) {
    error = "the password hand-over file cannot be read";
    return std::nullopt;
  }
  return password;
}

std::string EncryptedMarkerPath(const std::string& target) {
  // Cuts four characters whatever they are: "out.pdf" gives "out.ini". A target of four characters
  // or fewer is kept whole.
  return (target.size() > 4 ? target.substr(0, target.size() - 4) : target) + ".ini";
}

ResaveOutcome ResavePdf(const std::string& source, const std::string& target, const std::string* password,
                        std::string& error) {
  fz_context* ctx = fz_new_context(nullptr, nullptr, FZ_STORE_DEFAULT);
  if (!ctx) {
    error = "MuPDF cannot start";
    return ResaveOutcome::Unreadable;
  }
  fz_set_warning_callback(ctx, DropMessage, nullptr);
  fz_set_error_callback(ctx, DropMessage, nullptr);

  CPartFile copy(target);
  const char* temporaryPath = copy.PartPath().c_str();
  fz_document* document = nullptr;
  ResaveOutcome outcome = ResaveOutcome::Unreadable;
  // fz_try is built on setjmp and longjmp, so locals changed inside it need fz_var to keep their
  // values after a throw.
  fz_var(document);
  fz_var(outcome);
  fz_try(ctx) {
    fz_register_document_handlers(ctx);
    document = fz_open_document(ctx, source.c_str());
    pdf_document* pdf = pdf_specifics(ctx, document);
    if (!pdf) fz_throw(ctx, FZ_ERROR_GENERIC, "not a PDF document");
    if (fz_needs_password(ctx, document) &&
        !(password && fz_authenticate_password(ctx, document, password->c_str()))) {
      outcome = ResaveOutcome::Encrypted;
    } else {
      // Set before the save, so that a throw from it is reported as NotWritten and not as
      // Unreadable.
      outcome = ResaveOutcome::NotWritten;
      pdf_write_options options = pdf_default_write_options;
      options.do_encrypt = PDF_ENCRYPT_KEEP;
      pdf_save_document(ctx, pdf, temporaryPath, &options);
      outcome = ResaveOutcome::Saved;
    }
  }
  fz_always(ctx) { fz_drop_document(ctx, document); }
  // The message belongs to the context, so it is copied before the context is dropped.
  fz_catch(ctx) { error = fz_caught_message(ctx); }
  fz_drop_context(ctx);

  if (outcome == ResaveOutcome::Saved && !copy.Commit()) {
    error = "the copy cannot be put in place";
    outcome = ResaveOutcome::NotWritten;
  }
  if (outcome == ResaveOutcome::Encrypted) {
    error = "the document needs a password and none was accepted";
    // Encrypted is returned only when the marker file has been written.
    if (!WriteWholeFile(EncryptedMarkerPath(target), "")) outcome = ResaveOutcome::NotWritten;
  }
  return outcome;
}

}  // namespace docwright
