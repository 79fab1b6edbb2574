// The pages' line to the host, served by the host's browser view as
// qrc:///host/host_bridge.js: commands go over the web channel object
// "host"; until the channel is up they wait in order. __hostFlush closes a
// script call of the host: it travels behind every command sent before it.
(function () {
  var host = null;
  var waiting = [];
  function deliver(item) {
    if (item.flush !== undefined) host.flushed(item.flush);
    else host.send(item.command);
  }
  window.hostSend = function (command) {
    if (host) deliver({ command: String(command) });
    else waiting.push({ command: String(command) });
  };
  window.__hostFlush = function (token) {
    if (host) deliver({ flush: token });
    else waiting.push({ flush: token });
  };
  // Once the host has said where the service is, the page may connect to
  // those origins only. A policy added later can narrow this, never widen it,
  // so a script that slips into the page cannot post what it finds elsewhere.
  var connectLimited = false;
  window.hostLimitConnections = function (addresses) {
    if (connectLimited) return;
    connectLimited = true;
    var origins = [];
    addresses.forEach(function (address) {
      try {
        var url = new URL(address);
        if (url.protocol === 'http:' || url.protocol === 'https:') origins.push(url.origin);
      } catch (e) { }
    });
    var meta = document.createElement('meta');
    meta.httpEquiv = 'Content-Security-Policy';
    meta.content = 'connect-src ' + (origins.length ? origins.join(' ') : "'none'");
    document.head.appendChild(meta);
  };
  if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.host;
      var queued = waiting;
      waiting = [];
      queued.forEach(deliver);
    });
  }
})();
