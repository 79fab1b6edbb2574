// What every photo page shares: the service's keys and address, OAuth 1.0a
// requests signed by the host ("Sign:" and setSign), and the photo grid with
// paging and selection. Each page names its kind in PAGE_KIND before this
// script and adds its own functions after it.
var state = {
  apiKey: '', secret: '', api: '', site: '', skin: '',
  token: '', tokenSecret: '', verifier: '', loggedIn: false,
  size: 5, sort: 0, page: 1, pages: 0, photos: [], selected: {}, query: '', set: null,
  tips: { name: '', description: '', owner: '' }, notInSet: '', photosText: ''
};
var SIZES = ['url_sq', 'url_t', 'url_s', 'url_m', 'url_l', 'url_o'];
var SORTS = ['relevance', 'date-posted-desc', 'interestingness-desc'];
var PER_PAGE = 24;

function trace(text) { hostSend('trace:' + text); }
function SetAPIKey(key) { state.apiKey = key; }
function SetSecret(secret) { state.secret = secret; }
function SetServiceAddress(api, site) { state.api = api; state.site = site; }
function SetSkinPath(path) { state.skin = path; }
function updateBKImage() { document.body.className = 'ready'; }
function updateTableWH() { render(); }
function SetDownloadSize(index) { state.size = Math.max(0, Math.min(SIZES.length - 1, parseInt(index, 10) || 0)); }
function setToolTipsFileName(t) { state.tips.name = t; }
function setToolTipsFileDescription(t) { state.tips.description = t; }
function setToolTipsFileUserName(t) { state.tips.owner = t; }
function setIsLogin(flag) { state.loggedIn = String(flag).toUpperCase() === 'TRUE'; }
function setOAuth1Token(t) { state.token = t; }
function setOAuth1Secret(s) { state.tokenSecret = s; }
function setOAuthVerifier(v) { state.verifier = v; }
function GetLicenseInfo() { }

// --- OAuth 1.0a: the host holds the signing routine.
var pendingSigns = [];
function setSign(signature) { var done = pendingSigns.shift(); if (done) done(signature); }
function encode(text) {
  return encodeURIComponent(text).replace(/[!'()*]/g, function (c) {
    return '%' + c.charCodeAt(0).toString(16).toUpperCase();
  });
}
function signedUrl(method, url, params, tokenSecret) {
  params.oauth_consumer_key = state.apiKey;
  params.oauth_nonce = Math.random().toString(36).slice(2) + Date.now();
  params.oauth_signature_method = 'HMAC-SHA1';
  params.oauth_timestamp = String(Math.floor(Date.now() / 1000));
  params.oauth_version = '1.0';
  var names = Object.keys(params).sort();
  var joined = names.map(function (n) { return encode(n) + '=' + encode(params[n]); }).join('&');
  var base = method + '&' + encode(url) + '&' + encode(joined);
  var key = encode(state.secret) + '&' + encode(tokenSecret || '');
  return new Promise(function (resolve) {
    pendingSigns.push(function (signature) {
      resolve(url + '?' + joined + '&oauth_signature=' + encode(signature));
    });
    hostSend('Sign:' + key + '@' + base);
  });
}
function callApi(method, params) {
  params = params || {};
  params.method = method;
  params.format = 'json';
  var url = state.api + '/services/rest/';
  var made = state.loggedIn && state.token
    ? signedUrl('GET', url, params, state.tokenSecret)
    : Promise.resolve(url + '?' + Object.keys(params).map(function (n) {
        return encode(n) + '=' + encode(params[n]);
      }).join('&') + '&api_key=' + encode(state.apiKey));
  return made.then(function (address) { return fetch(address); })
    .then(answered)
    .catch(function (error) { return unreachable(method, error); });
}
// A refused connection, a peer that closes without a word or anything but an
// answer the service gives is "cannot be reached", never an empty result.
function answered(reply) {
  if (!reply.ok) throw new Error('status ' + reply.status);
  return reply.json();
}
function unreachable(what, error) {
  trace(what + ' failed: ' + error);
  hostSend('Unreachable:');
  return UNREACHABLE;
}
var UNREACHABLE = { unreachable: true };

// --- The photo grid.
function showPhotos(photos, page, pages, quiet) {
  state.photos = photos || [];
  state.page = page || 1;
  state.pages = pages || 0;
  state.selected = {};
  render();
  // Without an answer there are no pages to number.
  if (quiet) return;
  UpdateTotalPageInfo();
  UpdateCurPageInfo();
  UpdateSelectAllButtonStatus();
  hostSend('UpdateCurSelectCount:0');
}
function photoById(id) {
  for (var i = 0; i < state.photos.length; ++i) if (String(state.photos[i].id) === String(id)) return state.photos[i];
  return null;
}
function render() {
  var grid = document.getElementById('grid');
  if (!grid) return;
  grid.innerHTML = '';
  state.photos.forEach(function (photo) {
    var cell = document.createElement('div');
    cell.className = 'cell' + (state.selected[photo.id] ? ' selected' : '');
    cell.title = state.tips.name + ': ' + (photo.title || '') + '\n' + state.tips.owner + ': ' + (photo.ownername || '');
    var img = document.createElement('img');
    img.src = photo.url_sq || photo.url_t || photo.url_s || '';
    cell.appendChild(img);
    cell.onclick = function () {
      if (state.selected[photo.id]) delete state.selected[photo.id]; else state.selected[photo.id] = true;
      render();
      hostSend('UpdateCurSelectCount:' + Object.keys(state.selected).length);
    };
    grid.appendChild(cell);
  });
}
function UpdateTotalPageInfo() { hostSend('UpdateTotalPageInfo:' + state.pages); }
function UpdateCurPageInfo() { hostSend('UpdateCurPageInfo:' + state.page); }
function UpdateSelectAllButtonStatus() { hostSend('EnableSelectAllButton:' + (state.photos.length ? '1' : '0')); }
function SelectedAllPhoto() {
  state.photos.forEach(function (p) { state.selected[p.id] = true; });
  render();
  hostSend('UpdateCurSelectCount:' + state.photos.length);
}
function UnSelectedAllPhoto() { state.selected = {}; render(); hostSend('UpdateCurSelectCount:0'); }
function DownloadSelectedPhoto() { Object.keys(state.selected).forEach(function (id) { hostSend('add:' + id); }); }
// The host asks for one photo's details; each answer is one command.
function GetPhotoUrl(id) {
  var p = photoById(id) || {};
  for (var i = state.size; i >= 0; --i) if (p[SIZES[i]]) { hostSend('GetPhotoURL:' + p[SIZES[i]]); return; }
  hostSend('GetPhotoURL:');
}
function GetPhotoTitle(id) { var p = photoById(id) || {}; hostSend('GetTitle:' + encode(p.title || '')); }
function GetPhotoUser(id) { var p = photoById(id) || {}; hostSend('GetPhotoUser:' + encode(p.ownername || '')); }
function OnButtonNext() { if (state.page < state.pages) loadPage(state.page + 1); }
function OnButtonPrev() { if (state.page > 1) loadPage(state.page - 1); }
function GoToPage(n) { n = parseInt(n, 10) || 1; if (n >= 1 && n <= state.pages) loadPage(n); }
function loadPage(page) { if (typeof pageLoader === 'function') pageLoader(page); }
function listed(reply, key) {
  if (reply === UNREACHABLE) return showPhotos([], 1, 0, true);
  var list = reply && reply[key] ? reply[key] : { photo: [], page: 1, pages: 0 };
  showPhotos(list.photo, list.page, list.pages);
}
function extras() { return 'owner_name,' + SIZES.join(','); }
