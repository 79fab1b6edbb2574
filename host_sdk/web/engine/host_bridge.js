// The pages' line to the host, served by the host's browser view as
// qrc:///host/host_bridge.js: commands go over the web channel object
// "host"; until the channel is up they wait in order. __hostFlush closes a
// script call of the host: it travels behind every command sent before it.
// Where a page may connect is the host's to say (the view's limits), not
// the page's.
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
  if (typeof QWebChannel === 'function' && window.qt && qt.webChannelTransport) {
    new QWebChannel(qt.webChannelTransport, function (channel) {
      host = channel.objects.host;
      var queued = waiting;
      waiting = [];
      queued.forEach(deliver);
    });
  }
})();
