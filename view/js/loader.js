// Starts the page's ES modules. Qt WebEngine 5.15 serves file:// scripts without a MIME type,
// and module scripts without one are refused ("Strict MIME type checking"), so this loader
// reads the modules itself (file access from file pages is allowed), points their relative
// imports at each other and runs them as blob modules. The modules stay plain ES modules that
// a browser could also load directly. A classic script, so it runs where modules do not.
(function () {
  'use strict';
  var script = document.currentScript;
  var main = new URL(script.getAttribute('data-main'), document.baseURI).href;
  var IMPORT = /(\bimport\s*(?:[\w*{}\s,$]+\s*from\s*)?|\bexport\s*[\w*{}\s,$]+\s*from\s*)(['"])(\.{1,2}\/[^'"]+)\2/g;
  var blobs = {};

  function read(url) {
    return new Promise(function (resolve, reject) {
      var request = new XMLHttpRequest();
      request.open('GET', url);
      request.onload = function () {
        if (request.status === 0 || request.status === 200) resolve(request.responseText);
        else reject(new Error(url + ': ' + request.status));
      };
      request.onerror = function () { reject(new Error('cannot read ' + url)); };
      request.send();
    });
  }

  function load(url, chain) {
    if (chain.indexOf(url) >= 0) return Promise.reject(new Error('import cycle: ' + chain.concat(url).join(' > ')));
    if (!blobs[url]) {
      blobs[url] = read(url).then(function (source) {
        var specifiers = [];
        source.replace(IMPORT, function (whole, head, quote, specifier) { specifiers.push(specifier); return whole; });
        return Promise.all(specifiers.map(function (specifier) {
          return load(new URL(specifier, url).href, chain.concat(url));
        })).then(function (targets) {
          var i = 0;
          var linked = source.replace(IMPORT, function (whole, head, quote) { return head + quote + targets[i++] + quote; });
          linked += '\n//# sourceURL=' + url;
          return URL.createObjectURL(new Blob([linked], { type: 'text/javascript' }));
        });
      });
    }
    return blobs[url];
  }

  function fail(error) {
    document.body.insertAdjacentHTML('beforeend', '<pre class="load-error"></pre>');
    document.body.lastChild.textContent = 'The page could not start: ' + (error && error.message ? error.message : error);
  }

  load(main, []).then(function (url) { return import(url); }).catch(fail);
})();
