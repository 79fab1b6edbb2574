// What every album page shares: the sign-in token, the service address the
// token came with, and a photo grid with paging and selection. Each page
// names its kind in PAGE_KIND and adds its loader after this script.
// The picks (id -> photo) outlive the page they were made on: moving to
// another page or listing keeps them, and the download takes them all.
var state = {
  skin: '', token: '', feed: '', account: '', page: 1, pages: 0, photos: [], selected: {},
  query: '', album: null, tips: { name: '', description: '', owner: '' }
};
var PER_PAGE = 24;

function trace(text) { hostSend('trace:' + text); }
function SetSkinPath(path) { state.skin = path; }
function updateBKImage() { document.body.className = 'ready'; }
function updateTableWH() { render(); }
function SetAuthString(token) { state.token = token; }
// Where the album feed is; our stand-in and a real installation set it the same way.
function SetFeedAddress(address) { state.feed = address; }
function setToolTipsFileName(t) { state.tips.name = t; }
function setToolTipsFileDescription(t) { state.tips.description = t; }
function setToolTipsFileUserName(t) { state.tips.owner = t; }

function feed(path, params) {
  var query = Object.keys(params || {}).map(function (n) {
    return encodeURIComponent(n) + '=' + encodeURIComponent(params[n]);
  }).join('&');
  var headers = state.token ? { Authorization: 'GoogleLogin auth=' + state.token } : {};
  return fetch(state.feed + path + (query ? '?' + query : ''), { headers: headers })
    .then(function (reply) {
      if (!reply.ok) throw new Error('status ' + reply.status);
      return reply.json();
    })
    .catch(function (error) {
      // No answer is not an empty album: the dialog says the service cannot be reached.
      trace(path + ' failed: ' + error);
      hostSend('Unreachable:');
      return UNREACHABLE;
    });
}
var UNREACHABLE = { unreachable: true };

function showPhotos(photos, page, pages) {
  state.photos = photos || [];
  state.page = page || 1;
  state.pages = pages || 0;
  render();
  UpdateTotalPageInfo();
  UpdateCurPageInfo();
  // Whether there is anything to select changes with every listing.
  UpdateSelectAllButtonStatus();
  reportSelection();
}
function render() {
  var grid = document.getElementById('grid');
  if (!grid) return;
  grid.innerHTML = '';
  state.photos.forEach(function (photo) {
    var cell = document.createElement('div');
    cell.className = 'cell' + (state.selected[photo.id] ? ' selected' : '');
    cell.title = state.tips.name + ': ' + (photo.title || '') + '\n' + state.tips.owner + ': ' + (photo.owner || '');
    var img = document.createElement('img');
    img.src = photo.thumb || '';
    cell.appendChild(img);
    cell.onclick = function () {
      if (photo.album) { state.album = photo.id; loadPage(1); hostSend('EnableUpLevelButton:1'); return; }
      pick(photo, !state.selected[photo.id]);
      render();
      reportSelection();
    };
    grid.appendChild(cell);
  });
}
function pick(photo, on) {
  if (on) state.selected[photo.id] = photo;
  else delete state.selected[photo.id];
}
function reportSelection() { hostSend('UpdateCurSelectCount:' + Object.keys(state.selected).length); }
function UpdateTotalPageInfo() { hostSend('UpdateTotalPageInfo:' + state.pages); }
function UpdateCurPageInfo() { hostSend('UpdateCurPageInfo:' + state.page); }
function UpdateSelectAllButtonStatus() { hostSend('EnableSelectAllButton:' + (state.photos.length ? '1' : '0')); }
function OnButtonNext() { if (state.page < state.pages) loadPage(state.page + 1); }
function OnButtonPrev() { if (state.page > 1) loadPage(state.page - 1); }
function GoToPage(n) { n = parseInt(n, 10) || 1; if (n >= 1 && n <= state.pages) loadPage(n); }
// Select all and its undoing work on the photos of the page shown.
function SelectedAllPhoto() { state.photos.forEach(function (p) { if (!p.album) pick(p, true); }); render(); reportSelection(); }
function UnSelectedAllPhoto() { state.photos.forEach(function (p) { pick(p, false); }); render(); reportSelection(); }
function GoUpLevel() { state.album = null; loadPage(1); hostSend('EnableUpLevelButton:0'); }
function loadPage(page) { if (typeof pageLoader === 'function') pageLoader(page); }
function find(id) {
  return state.selected[id] || state.photos.filter(function (p) { return String(p.id) === String(id); })[0];
}
function DownloadSelectedPhoto() {
  Object.keys(state.selected).forEach(function (id) { hostSend('add:' + id); });
}
function GetPhotoUrl(id) { var p = find(id); if (p) hostSend('GetPhotoURL:' + p.url); }
function GetPhotoTitle(id) { var p = find(id); if (p) hostSend('GetTitle:' + encodeURIComponent(p.title || '')); }
function GetPhotoUser(id) { var p = find(id); if (p) hostSend('GetPhotoUser:' + encodeURIComponent(p.owner || '')); }
function listed(reply) {
  if (reply === UNREACHABLE) {
    state.photos = [];
    render();
    return UpdateSelectAllButtonStatus();
  }
  if (!reply) return showPhotos([], 1, 0);
  showPhotos(reply.photos, reply.page, reply.pages);
}
