// Texts of the community pages and of the photo and sound download dialogs.

#include "host_sdk/core/resources_builtin.h"

namespace host_sdk::detail {

namespace {

// Captions and labels of the community pages. IDS_DEFAULT_LANGUAGE_CODE is data rather than a
// sentence: its value is the two-letter code "en", so a replacement text must stay a language
// code, not a translated word.
void AddCommunityStrings(ResourceTable& table) {
  // These entries have no format fields, so LoadResString gives them ready to show;
  // IDS_COMMUNITY_SIGN_IN shares its words with the photo dialog's sign-in label but not its id,
  // so each is edited on its own.
  table.AddStrings({
      {IDS_COMMUNITY_CAPTION_PIP, L"Picture-in-Picture Objects from the Community"},
      {IDS_COMMUNITY_CAPTION_PARTICLES, L"Particle Objects from the Community"},
      {IDS_COMMUNITY_CAPTION_TITLES, L"Title Templates from the Community"},
      {IDS_COMMUNITY_SITE_LINK, L"Visit the community site"},
      {IDS_COMMUNITY_SIGN_IN, L"Sign In"},
      {IDS_COMMUNITY_SITE, L"Community Site"},
      {IDS_COMMUNITY_SEARCH_HINT, L"Search templates"},
      {IDS_DEFAULT_LANGUAGE_CODE, L"en"},
      {IDS_NETWORK_LOST_RETRY, L"The network connection was lost. Check the connection, then try again."},
  });
}

// Each service has its own id even where the words match, such as the several "Download" labels,
// so one dialog's text can change alone. IDS_ONLINE_DOWNLOADS_FAILED takes two integers: 2 and 5
// give "2 of 5 files could not be downloaded."; IDS_ONLINE_DOWNLOADS_NOT_CONTENT takes one string
// after its colon. Texts split over adjacent literals, such as IDS_FLICKR_TIME_REFUSED, are joined
// by the compiler into one string before the table copies it.
void AddDownloadStrings(ResourceTable& table) {
  // Entries given a bare number use it as their id; 11006 to 11011 and 11241 to 11246 each run
  // consecutively, and a text moved to another number must be asked for under the new one. The
  // settings-missing formats take one string, and the setting descriptions with
  // IDS_ONLINE_SETTINGS_JOIN and IDS_ONLINE_SETTINGS_LAST_JOIN are shaped to join into it: items
  // A, B and C read "A, B and C". The quoted line names and the environment variable name are what
  // the user is told to write, so they must match what the settings reader looks for.
  table.AddStrings({
      {IDS_DOWNLOAD_FILE_NAME, L"File name"},
      {IDS_DOWNLOAD_DESCRIPTION, L"Description"},
      {IDS_DOWNLOAD_OWNER, L"Owner"},
      {IDS_DOWNLOAD_SELECTED_COUNT, L"%d selected"},
      // photos from Flickr
      {IDS_FLICKR_SIGN_IN, L"Sign In"},
      {IDS_FLICKR_NEXT, L"Next"},
      {IDS_FLICKR_CLOSE, L"Close"},
      {IDS_FLICKR_BACK, L"Back"},
      {IDS_FLICKR_HOME, L"Home"},
      {IDS_FLICKR_DOWNLOAD, L"Download"},
      {IDS_FLICKR_SOURCE_OWN, L"My Photos"},
      {IDS_FLICKR_SOURCE_CONTACTS, L"Contacts' Photos"},
      {IDS_FLICKR_SOURCE_SEARCH, L"Search"},
      {11006, L"Square (75 x 75)"},
      {11007, L"Thumbnail (100 pixels)"},
      {11008, L"Small (240 pixels)"},
      {11009, L"Medium (500 pixels)"},
      {11010, L"Large (1024 pixels)"},
      {11011, L"Original Size"},
      {IDS_FLICKR_SORT_RELEVANT, L"Most Relevant"},
      {IDS_FLICKR_SORT_RECENT, L"Most Recent"},
      {IDS_FLICKR_SORT_INTERESTING, L"Most Interesting"},
      {IDS_FLICKR_TAGS_TODAY, L"Popular today"},
      {IDS_FLICKR_TAGS_WEEK, L"Popular this week"},
      {11241, L"Asia"},
      {11242, L"Europe"},
      {11243, L"North America"},
      {11244, L"South America"},
      {11245, L"Oceania"},
      {11246, L"Africa"},
      {IDS_FLICKR_CAPTION, L"Download Photos from Flickr"},
      {IDS_FLICKR_SIGN_IN_FIRST, L"Sign in to your account first, or choose to go on without an account."},
      {IDS_FLICKR_NOT_IN_SET, L"Not in a set"},
      {IDS_FLICKR_PHOTOS, L"Photos"},
      {IDS_FLICKR_TIME_REFUSED,
       L"The service refused the time of the request. Check the computer's clock and "
       L"sign in again."},
      {IDS_FLICKR_DOWNLOADING, L"Downloading photos"},
      // photos from Picasa
      {IDS_PICASA_HOME, L"Home"},
      {IDS_PICASA_BACK, L"Back"},
      {IDS_PICASA_NEXT, L"Next"},
      {IDS_PICASA_CANCEL, L"Cancel"},
      {IDS_PICASA_DOWNLOAD, L"Download"},
      {IDS_PICASA_CAPTION, L"Download Photos from Picasa"},
      {IDS_PICASA_DOWNLOADING, L"Downloading photos"},
      {IDS_PICASA_SOURCE_OWN, L"My Albums"},
      {IDS_PICASA_SOURCE_FRIENDS, L"Friends' Albums"},
      {IDS_PICASA_SOURCE_SEARCH, L"Search"},
      {IDS_PICASA_SIGN_IN_FAILED, L"Signing in failed. Check the account name and the password."},
      // sounds from FreeSound
      {IDS_FREESOUND_CONTINUE, L"Continue"},
      {IDS_FREESOUND_CLOSE, L"Close"},
      {IDS_FREESOUND_DOWNLOAD, L"Download"},
      {IDS_FREESOUND_TAGS_VIEW_TIP, L"Browse by tag"},
      {IDS_FREESOUND_SELECTED_COUNT, L"%d sounds selected"},
      {IDS_FREESOUND_TAGS, L"Tags"},
      {IDS_FREESOUND_CAPTION, L"Download Sounds from FreeSound"},
      {IDS_FREESOUND_NOTHING_FOUND, L"No sounds match the search."},
      {IDS_FREESOUND_LICENSE, L"License"},
      {IDS_FREESOUND_PLAY, L"Play"},
      {IDS_FREESOUND_STOP, L"Stop"},
      {IDS_FREESOUND_DOWNLOADING, L"Downloading sounds"},
      {IDS_ONLINE_SERVICE_UNREACHABLE,
       L"The service cannot be reached. Check the network connection, then try again."},
      {IDS_FLICKR_SETTINGS_MISSING, L"Photos cannot be found on Flickr yet: this program lacks %s."},
      {IDS_PICASA_SETTINGS_MISSING, L"Photos cannot be found in Picasa albums yet: this program lacks %s."},
      {IDS_FREESOUND_SETTINGS_MISSING, L"Sounds cannot be found on FreeSound yet: this program lacks %s."},
      {IDS_FLICKR_SETTING_API_KEY, L"the API key Flickr issued for it (line \"api_key = ...\")"},
      {IDS_FLICKR_SETTING_SECRET,
       L"the shared secret Flickr issued with that key (line \"shared_secret = ...\")"},
      {IDS_FLICKR_SETTING_SITE, L"the address of the Flickr web site (line \"site = https://...\")"},
      {IDS_PICASA_SETTING_FEED,
       L"the address the Picasa albums are read from (line \"album_feed = https://...\")"},
      {IDS_PICASA_SETTING_ACCOUNTS,
       L"the address of the Picasa sign-in service (line \"album_accounts = https://...\")"},
      {IDS_FREESOUND_SETTING_KEY, L"the API key FreeSound issued for it (line \"sound_api_key = ...\")"},
      {IDS_FREESOUND_SETTING_SERVER, L"the host name of the FreeSound server (line \"sound_server = ...\")"},
      {IDS_ONLINE_SETTINGS_JOIN, L", "},
      {IDS_ONLINE_SETTINGS_LAST_JOIN, L" and "},
      {IDS_ONLINE_SETTINGS_FILE_NONE,
       L"No settings file is named. Write the missing lines in a text file and put the file's path in the "
       L"environment variable QV_PHOTO_SERVICE_CONFIG. README.md shows every line under "
       L"\"Library: keys of the online services\"."},
      {IDS_ONLINE_SETTINGS_FILE_ADD,
       L"Add the missing lines to the settings file \"%s\". README.md shows every line under "
       L"\"Library: keys of the online services\"."},
      {IDS_ONLINE_SETTINGS_FILE_UNREADABLE,
       L"The settings file \"%s\" cannot be read. Check that it exists and can be read, and that it holds "
       L"the missing lines (README.md, \"Library: keys of the online services\")."},
      {IDS_ONLINE_DOWNLOADS_FAILED, L"%d of %d files could not be downloaded."},
      {IDS_ONLINE_DOWNLOADS_NOT_CONTENT, L"The service sent something other than a picture or a sound for: %s"},
      {IDS_MORE_EFFECTS_NOT_CONFIGURED,
       L"More effects are not configured: no community site address is set (setting \"SiteHost\")."},
      // photo download dialog: sign-in and terms steps
      {IDS_FLICKR_STEP1_INTRO, L"Find photos on the photo-sharing service to use in your project."},
      {IDS_FLICKR_STEP1_QUESTION, L"How do you want to browse?"},
      {IDS_FLICKR_STEP1_WITH_ACCOUNT, L"With my account"},
      {IDS_FLICKR_STEP1_WITHOUT_ACCOUNT, L"Without an account"},
      {IDS_FLICKR_STEP1_WITH_ACCOUNT_NOTE, L"Sign in to browse your own photos and your contacts' photos."},
      {IDS_FLICKR_STEP1_WITHOUT_ACCOUNT_NOTE, L"Search the public photos and browse the popular tags."},
      {IDS_FLICKR_STEP1_LICENCE_NOTE, L"Only photos whose licence allows their use are offered."},
      {IDS_FLICKR_TERMS_TITLE, L"Terms of use"},
      {IDS_DOWNLOAD_AGREE, L"I accept the terms of use"},
      {IDS_FLICKR_TERMS_TEXT, L"Read the terms of use above before you continue."},
      // photo download dialog: browse step
      {IDS_FLICKR_SEARCH_BUTTON, L"Search"},
      {IDS_FLICKR_NEXT_PAGE, L">"},
      {IDS_FLICKR_PREV_PAGE, L"<"},
      {IDS_FLICKR_SELECT_ALL, L"Select all"},
      {IDS_FLICKR_TAB_TAGS, L"Popular tags"},
      {IDS_FLICKR_TAB_REGIONS, L"By region"},
      {IDS_FLICKR_TAB_SEARCH, L"Search"},
      {IDS_FLICKR_UP_LEVEL, L"Up"},
      // album download dialog: sign-in and terms steps
      {IDS_PICASA_STEP1_INTRO, L"Find photos in web albums to use in your project."},
      {IDS_PICASA_STEP1_QUESTION, L"How do you want to browse?"},
      {IDS_PICASA_STEP1_HINT, L"Choose one of the two ways below."},
      {IDS_PICASA_STEP1_WITH_ACCOUNT, L"With my account"},
      {IDS_PICASA_ACCOUNT_LABEL, L"Account:"},
      {IDS_PICASA_PASSWORD_LABEL, L"Password:"},
      {IDS_PICASA_REMEMBER, L"Remember my account"},
      {IDS_PICASA_ACCOUNT_NOTE, L"Signed in, you browse your own albums and your friends' albums."},
      {IDS_PICASA_STEP1_WITHOUT_ACCOUNT, L"Without an account: search the public albums"},
      {IDS_PICASA_STEP1_LICENCE, L"Licences"},
      {IDS_PICASA_STEP1_LICENCE_NOTE, L"Use a photo only as its owner's licence allows."},
      {IDS_PICASA_TERMS_TITLE, L"Terms of use"},
      {IDS_PICASA_TERMS_INTRO, L"Read the terms below before you browse the albums."},
      {IDS_PICASA_TERMS_TEXT, L"Read the terms of use above before you continue."},
      {IDS_PICASA_AGREE, L"I accept the terms of use"},
  });
}

}  // namespace

// Called once from HostResources' initialiser. The community list goes in first; the order matters
// only where both lists use one id, and then the download list's text stays.
void AddOnlineResources(ResourceTable& table) {
  AddCommunityStrings(table);
  AddDownloadStrings(table);
}

}  // namespace host_sdk::detail
