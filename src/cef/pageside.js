// Page side of the native bridge, run in every page before the page's own scripts.
// window.cefQuery / window.cefQueryCancel carry requests to native code and their answers back;
// window.setMessageCallback registers the page's function for a native event.
(function () {
  'use strict';
  if (window.cefQuery) return;

  var QUERY_MESSAGE = 'cefQueryMsg';
  var CANCEL_MESSAGE = 'cefQueryMsgCancel';
  var EVENTS = ['devicesChanged', 'macroItem', 'currentPropChanged', 'navStateChanged',
                'onDeviceData', 'onProcessChanged', 'profileHistoryChanged',
                'documentWriteFailed', 'documentWriteSucceeded', 'externalChange'];

  // A number per document, so that answers meant for an earlier document are not taken.
  var contextId = Math.floor(Math.random() * 0x7fffffff);
  var nextRequestId = 1;
  var requests = {};
  var callbacks = {};
  var outbox = [];
  var channel = null;

  // A write of the channel's inbox property: the channel sends no reply to it.
  function post(name, args) {
    channel.inbox = [name, args];
  }

  function send(name, args) {
    if (channel) post(name, args);
    else outbox.push([name, args]);
  }

  function deliverAnswer(args) {
    if (args[0] !== contextId) return;
    var request = requests[args[1]];
    if (!request) return;
    if (args[2] === true) {
      if (!request.persistent) delete requests[args[1]];
      if (typeof request.onSuccess === 'function') request.onSuccess(args[3]);
    } else {
      delete requests[args[1]];
      if (typeof request.onFailure === 'function') request.onFailure(args[3], args[4]);
    }
  }

  function deliverEvent(name, args) {
    if (EVENTS.indexOf(name) < 0 || !callbacks.hasOwnProperty(name)) return false;
    try {
      var result = callbacks[name](args.slice());
      return typeof result === 'boolean' ? result : false;
    } catch (e) {
      return false;
    }
  }

  window.cefQuery = function (query) {
    if (!query || typeof query !== 'object' || typeof query.request !== 'string') return 0;
    var requestId = nextRequestId++;
    var persistent = query.persistent === true;
    requests[requestId] = { onSuccess: query.onSuccess, onFailure: query.onFailure,
                            persistent: persistent };
    send(QUERY_MESSAGE, [contextId, requestId, query.request, persistent]);
    return requestId;
  };

  window.cefQueryCancel = function (requestId) {
    if (!requests.hasOwnProperty(requestId)) return;
    delete requests[requestId];
    send(CANCEL_MESSAGE, [contextId, requestId]);
  };

  // First registration of a name wins until the page goes away; wrong arguments are ignored.
  window.setMessageCallback = function (name, callback) {
    if (arguments.length !== 2 || typeof name !== 'string' || typeof callback !== 'function')
      return undefined;
    if (!callbacks.hasOwnProperty(name)) callbacks[name] = callback;
    return undefined;
  };

  // The engine's transport without the channel's "idle" notes. A client that said it is idle
  // makes native code look for property updates 20 times a second for good; the channel object
  // here has no properties, so the notes are left out and the program sleeps when idle.
  function quietTransport(transport) {
    var IDLE = JSON.stringify({type: 4});
    var quiet = {
      send: function (data) {
        if (data !== IDLE) transport.send(data);
      }
    };
    Object.defineProperty(quiet, 'onmessage', {
      get: function () { return transport.onmessage; },
      set: function (handler) { transport.onmessage = handler; }
    });
    return quiet;
  }

  function connect() {
    if (typeof QWebChannel === 'undefined' || typeof qt === 'undefined' || !qt.webChannelTransport) {
      return;
    }
    new QWebChannel(quietTransport(qt.webChannelTransport), function (webChannel) {
      // On the page's clock, for the start-up figures.
      if (window.performance && performance.mark) performance.mark('bridge-ready');
      channel = webChannel.objects.cefChannel;
      channel.message.connect(function (name, args) {
        if (name === QUERY_MESSAGE) deliverAnswer(args);
        else deliverEvent(name, args);
      });
      post('cefChannelReady', []);
      // Native code asks again after a load that kept this document.
      Object.defineProperty(window, 'cefChannelAnnounce', {
        value: function () { post('cefChannelReady', []); }
      });
      var pending = outbox;
      outbox = [];
      pending.forEach(function (message) { post(message[0], message[1]); });
    });
  }

  connect();
})();
