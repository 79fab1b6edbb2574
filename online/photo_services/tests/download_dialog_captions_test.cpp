// The photo download dialogs' captions drawn on their dark skin read there.

#include <gtest/gtest.h>

#include "online/photo_services/flickr_dlg.h"
#include "online/photo_services/picasa_dlg.h"
#include "online/photo_services/tests/dialog_caption_check.h"
#include "online/photo_services/tests/photo_test_support.h"
#include "online/photo_services/tests/picasa_test_support.h"

namespace photo_test {
namespace {

TEST_F(FlickrDialogTest, CaptionsReadOnTheDialogsSkin) {
  Run([](FlickrDlg& dialog) { ExpectCaptionsReadOnTheSkin(dialog); });
}

TEST_F(PicasaDialogTest, CaptionsReadOnTheDialogsSkin) {
  Run([](PicasaDlg& dialog) { ExpectCaptionsReadOnTheSkin(dialog); });
}

}  // namespace
}  // namespace photo_test
