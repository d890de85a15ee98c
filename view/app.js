// A small page of our own: shows the connected keyboards and lets the frameless window be
// dragged, minimised and closed through the native bridge.
(function () {
  'use strict';

  function query(request, onSuccess) {
    if (!window.cefQuery) return;
    window.cefQuery({ request: request, persistent: false,
                      onSuccess: onSuccess || function () {}, onFailure: function () {} });
  }

  function showDevices() {
    query(JSON.stringify({ funcname: 'getDevicesList' }), function (answer) {
      var devices = [];
      try { devices = JSON.parse(answer); } catch (e) { devices = []; }
      var text = devices.length === 0 ? 'No keyboard connected.'
        : 'Connected: ' + devices.map(function (d) { return (d.productName || d.DeviceID || 'Keyboard'); }).join(', ');
      document.getElementById('devices').textContent = text;
    });
  }

  var dragging = null;
  var bar = document.getElementById('bar');
  bar.addEventListener('mousedown', function (e) {
    if (e.target.tagName === 'BUTTON') return;
    dragging = { x: e.screenX, y: e.screenY };
  });
  window.addEventListener('mouseup', function () { dragging = null; });
  window.addEventListener('mousemove', function (e) {
    if (!dragging) return;
    var dx = e.screenX - dragging.x, dy = e.screenY - dragging.y;
    if (dx === 0 && dy === 0) return;
    dragging = { x: e.screenX, y: e.screenY };
    query('moveWindow:' + dx + ',' + dy + ',' + window.outerWidth + ',' + window.outerHeight);
  });

  document.getElementById('minimise').addEventListener('click', function () {
    query('{"funcname":"minisizeWindow"}');
  });
  document.getElementById('close').addEventListener('click', function () {
    query(JSON.stringify({ funcname: 'closeApp' }));
  });

  if (window.setMessageCallback) {
    window.setMessageCallback('devicesChanged', function () { showDevices(); return true; });
  }
  showDevices();
})();
