// Checks that the page tests run inside the real page (evaluated as a script; defines
// window.pageChecks). axe-core is loaded beside it by the test.
window.pageChecks = {
  // axe-core on the page as shown: its violations, most severe first, in a short form.
  async axe() {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    const rank = { critical: 0, serious: 1, moderate: 2, minor: 3 };
    return result.violations
      .map((v) => ({ id: v.id, impact: v.impact || 'minor', help: v.help, nodes: v.nodes.slice(0, 4).map((n) => n.target.join(' ')) }))
      .sort((a, b) => rank[a.impact] - rank[b.impact]);
  },

  // What a person sees or hears on the page as shown: the visible text (options of a visible
  // list included) outside user data and key caps ([translate="no"]), and the spoken names,
  // titles, placeholders and value texts of visible elements.
  texts() {
    const shown = (node) => !!(node && (node.offsetWidth || node.offsetHeight || node.getClientRects().length));
    const texts = [];
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const parent = node.parentElement;
      const text = node.textContent.trim();
      if (!text || !parent || parent.closest('[translate="no"], script, style, #toasts')) continue;
      if (shown(parent.closest('select') || parent)) texts.push(text);
    }
    document.querySelectorAll('[title], [aria-label], [placeholder], [aria-valuetext]').forEach((node) => {
      if (!shown(node)) return;
      ['title', 'aria-label', 'placeholder', 'aria-valuetext'].forEach((name) => {
        const value = (node.getAttribute(name) || '').trim();
        if (value) texts.push(value);
      });
    });
    return [...new Set(texts)];
  },

  // The texts that are not in the page's language: a raw text key, an English text where the
  // language has its own, and, for languages not written in Latin letters, any English word
  // besides key names, the product name and units.
  foreign(texts, english, own, latinScript) {
    const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
    const patterns = Object.keys(english)
      .filter((key) => english[key] !== own[key] && english[key].replace(/\{\w+\}/g, '').trim())
      .map((key) => ({ key, pattern: new RegExp(`^${escape(english[key]).replace(/\\\{\w+\\\}/g, '.+')}$`) }));
    const keyCaps = [...document.querySelectorAll('#keyboard-layout .key')].map((key) => key.textContent)
      .filter((label) => label.length > 1 && /[A-Za-z]/.test(label)).sort((a, b) => b.length - a.length);
    const allowed = new RegExp(`(${['ZQA300', 'OpenRGB', 'SDK', 'Home Assistant', 'Caps Lock', 'Windows', 'Super', 'Alt\\+Tab', 'Alt\\+F4', 'Ctrl', 'Hz', 'M\\d', 'F\\d+',
      ...keyCaps.map(escape)].join('|')})`, 'g');
    const found = [];
    texts.forEach((text) => {
      if (/^[a-z]+(\.[a-zA-Z]+)+$/.test(text)) found.push(`untranslated key: ${text}`);
      const match = patterns.find(({ pattern }) => pattern.test(text));
      if (match) found.push(`English (${match.key}): ${text}`);
      else if (!latinScript && /[A-Za-z]{2,}/.test(text.replace(allowed, ''))) found.push(`English words: ${text}`);
    });
    return found;
  },
};
