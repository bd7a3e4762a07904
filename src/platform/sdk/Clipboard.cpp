/*
 * Holds two independent process-wide pointers, the clipboard and the review service; both start as
 * nullptr, and installing one leaves the other alone.
 */
#include "platform/sdk/Clipboard.h"

namespace sdk {
namespace {
Clipboard* g_clipboard = nullptr;
ReviewService* g_review = nullptr;
}  // namespace

Clipboard* InstalledClipboard() { return g_clipboard; }
void InstallClipboard(Clipboard* clipboard) { g_clipboard = clipboard; }
ReviewService* InstalledReviewService() { return g_review; }
void InstallReviewService(ReviewService* service) { g_review = service; }

}  // namespace sdk
