// What the page can still take from a profile document it cannot take whole. Pure text
// functions: no requests, no DOM beyond DOMParser.
//
// - Characters that XML 1.0 does not allow (a control character in a macro name, which native
//   code writes as "&#01;") make the browser's parser refuse the whole document; they are
//   dropped, the rest is read as it is.
// - A document cut off part way is closed after its last complete tag, so the modes and
//   profiles before the cut can be read.

// Control characters other than tab, line feed and carriage return, raw or as references.
const INVALID_RAW = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF]/g;
const INVALID_REFERENCE = /&#(?:x0*(?:[0-8bcef]|1[0-9a-f])|0*(?:[0-8]|1[124-9]|2[0-9]|3[01]));/gi;

export function dropInvalidCharacters(text) {
  return String(text).replace(INVALID_REFERENCE, '').replace(INVALID_RAW, '');
}

// The text up to its last complete tag, with every element still open closed in order.
// Comments, declarations and processing instructions are passed over.
export function closeCutOffText(text) {
  const end = text.lastIndexOf('>');
  if (end < 0) return '';
  const kept = text.slice(0, end + 1);
  const open = [];
  const TAG = /<!--[\s\S]*?-->|<\?[\s\S]*?\?>|<!\[CDATA\[[\s\S]*?\]\]>|<!DOCTYPE[^>]*>|<(\/?)([A-Za-z_][\w.:-]*)((?:[^>"']|"[^"]*"|'[^']*')*?)(\/?)>/g;
  let match;
  while ((match = TAG.exec(kept)) !== null) {
    const [, closing, name, , selfClosing] = match;
    if (!name || selfClosing) continue;
    if (closing) {
      const at = open.lastIndexOf(name);
      if (at >= 0) open.length = at;
    } else {
      open.push(name);
    }
  }
  return kept + open.reverse().map((name) => `</${name}>`).join('');
}

// The document's root element when the text parses as XML (after dropping invalid characters),
// else null.
export function parseXml(text) {
  const xml = new DOMParser().parseFromString(dropInvalidCharacters(text), 'application/xml');
  if (xml.querySelector('parsererror')) return null;
  return xml.documentElement;
}
