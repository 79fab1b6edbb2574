// The sound pages: the search with its filters, paging and selection, and
// the tag list. Download reports each selected sound as
// "add:address|name|size" (the name percent-encoded) and then "download:".
var state = {
  skin: '', server: '', key: '', query: '', page: 1, pages: 0, sounds: [], selected: {},
  filters: { tags: '1', description: '1', filename: '1', username: '0' },
  texts: {}
};
var PER_PAGE = 20;

function trace(text) { hostSend('trace:' + text); }
function SetSkinPath(path) { state.skin = path; }
function updateBKImage() { document.body.className = 'ready'; }
function SetServerURL(server) { state.server = server; }
// A host name means the site's https address; a full address (a stand-in) is taken as it is.
function serverBase() { return state.server.indexOf('://') >= 0 ? state.server : 'https://' + state.server; }
function SetAPIKey(key) { state.key = key; }
function text(name) { return function (t) { state.texts[name] = t; }; }
var setToolTipsFileName = text('name'), setToolTipsFileSize = text('size'), setToolTipsFileDuration = text('duration');
var setToolTipsFileDescription = text('description'), setToolTipsFileUserName = text('user');
var setToolTipsFileTags = text('tags'), setTextSearchNothing = text('nothing'), setTextPlay = text('play');
var setTextStop = text('stop'), setTextLicense = text('license');
function EnableSearchTag(v) { state.filters.tags = v; }
function EnableSearchDescriptions(v) { state.filters.description = v; }
function EnableSearchFilenames(v) { state.filters.filename = v; }
function EnableSearchUserName(v) { state.filters.username = v; }

function api(path, params) {
  params.token = state.key;
  var query = Object.keys(params).map(function (n) {
    return encodeURIComponent(n) + '=' + encodeURIComponent(params[n]);
  }).join('&');
  return fetch(serverBase() + path + '?' + query)
    .then(function (reply) {
      if (!reply.ok) throw new Error('status ' + reply.status);
      return reply.json();
    })
    .catch(function (error) {
      // No answer is not "nothing matches": the dialog says the service cannot be reached.
      trace(path + ' failed: ' + error);
      hostSend('Unreachable:');
      return null;
    });
}
function FreeSoundSearch(text) { state.query = text; load(1); }
function load(page) {
  if (!state.query) return;
  var f = state.filters;
  api('/apiv2/search/text/', { query: state.query, page: page, page_size: PER_PAGE, tags: f.tags,
                               description: f.description, filename: f.filename, username: f.username })
    .then(function (reply) {
      if (!reply) {
        state.query = '';
        state.sounds = [];
        render();
        return;
      }
      state.sounds = reply.results || [];
      state.page = page;
      state.pages = Math.max(1, Math.ceil((reply.count || 0) / PER_PAGE));
      state.selected = {};
      render();
      hostSend('UpdateTotalPageInfo:' + state.pages);
      hostSend('UpdateCurPageInfo:' + state.page);
      count();
    });
}
function render() {
  var list = document.getElementById('list');
  if (!list) return;
  list.innerHTML = '';
  if (!state.sounds.length && state.query) list.textContent = state.texts.nothing || '';
  state.sounds.forEach(function (sound) {
    var row = document.createElement('div');
    row.className = 'cell' + (state.selected[sound.id] ? ' selected' : '');
    row.textContent = sound.name;
    row.title = (state.texts.size || '') + ': ' + sound.filesize;
    row.onclick = function () { state.selected[sound.id] = !state.selected[sound.id]; render(); count(); };
    list.appendChild(row);
  });
}
function count() {
  hostSend('UpdateCurSelectCount:' + Object.keys(state.selected).filter(function (k) { return state.selected[k]; }).length);
}
function OnButtonNext() { if (state.page < state.pages) load(state.page + 1); }
function OnButtonPrev() { if (state.page > 1) load(state.page - 1); }
function GoToPage(n) { n = parseInt(n, 10) || 1; if (n >= 1 && n <= state.pages) load(n); }
function SelectedAll() { state.sounds.forEach(function (s) { state.selected[s.id] = true; }); render(); count(); }
function UnSelectedAll() { state.selected = {}; render(); count(); }
function DownloadSelectedSound() {
  state.sounds.forEach(function (s) {
    if (state.selected[s.id]) hostSend('add:' + s.download + '|' + encodeURIComponent(s.name) + '|' + s.filesize);
  });
  hostSend('download:');
}
function GetTagList() {
  api('/apiv2/tags/', {}).then(function (reply) {
    var list = document.getElementById('list');
    list.innerHTML = '';
    ((reply && reply.tags) || []).forEach(function (tag) {
      var link = document.createElement('a');
      link.textContent = tag;
      link.href = '#';
      link.onclick = function () { hostSend('SearchTag:' + tag); return false; };
      list.appendChild(link);
      list.appendChild(document.createTextNode(' '));
    });
  });
}
