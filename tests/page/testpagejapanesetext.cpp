// Japanese running text as a reader meets it: lines break between phrases, never inside a
// word, and nothing overflows its box.

#include "keyboardpagetest.h"
#include "pagetexts.h"
#include "zqa_test.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

class TestPageJapaneseText : public KeyboardPageTest {
    Q_OBJECT

private slots:
    // Japanese running text breaks between words: the module's sentences laid out by the page's
    // own rules at many widths, and the sidebar and settings as shown; where a line starts is
    // read from the characters' boxes, and no line starts inside one of the listed words.
    void japaneseBreaksBetweenWords()
    {
        const QJsonObject japanese = pageTexts("ja.js");
        QJsonArray sentences;
        for (const char* key : {"nav.modes", "settings.product", "history.recovered.older", "history.originalKept",
                                "devices.noneHint", "sync.pending", "devices.why.noLibrary", "sync.inSync"})
            sentences.append(japanese.value(QLatin1String(key)));
        const QJsonArray words{"モード", "プロファイル", "ソフトウェア", "キーボード", "ゲーミング", "マクロ", "ファイル",
                               "バージョン", "ライブラリ", "フォルダー", "プログラム", "書き込", "接続", "保存", "変更", "履歴", "復元"};
        DevToolsClient& page = this->page();
        page.evaluate("(() => { const s = document.querySelector('#setting-language'); s.value = 'ja';"
                      " s.dispatchEvent(new Event('change')); })()");
        QVERIFY(page.waitFor("document.documentElement.lang === 'ja'"));
        const QString check = QStringLiteral(R"JS(((sentences, words) => {
  // Indexes of the characters that begin a line of `node`'s text.
  const lineStarts = (node) => {
    const starts = [];
    let lastTop = null;
    for (let i = 0; i < node.data.length; ++i) {
      const range = document.createRange();
      range.setStart(node, i);
      range.setEnd(node, i + 1);
      const box = [...range.getClientRects()].find((r) => r.width > 0);
      if (!box) continue;
      if (lastTop !== null && box.top > lastTop + 2) starts.push(i);
      lastTop = box.top;
    }
    return starts;
  };
  const broken = [];
  let lines = 0;
  const inspect = (node, where) => {
    const starts = lineStarts(node);
    lines += starts.length;
    words.forEach((word) => {
      for (let at = node.data.indexOf(word); at >= 0; at = node.data.indexOf(word, at + 1))
        if (starts.some((s) => s > at && s < at + word.length)) broken.push(`${where}: ${word} in ${node.data.replace(/\u200B/g, '|')}`);
    });
  };
  const box = document.createElement('div');
  box.style.cssText = 'position: fixed; left: 0; top: 0; z-index: 1000; background: #000';
  document.body.append(box);
  for (let width = 150; width <= 420; width += 9) {
    sentences.forEach((text) => {
      const p = document.createElement('p');
      p.className = 'hint';
      p.style.width = `${width}px`;
      p.textContent = text;
      box.replaceChildren(p);
      inspect(p.firstChild, `${width} px`);
      if (p.scrollWidth > p.clientWidth + 1) broken.push(`${width} px: overflows: ${text}`);
    });
  }
  box.remove();
  // As shown: the sidebar's entries.
  document.querySelectorAll('#nav [data-view]').forEach((item) => {
    const walker = document.createTreeWalker(item, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) inspect(node, 'sidebar');
  });
  return { broken, lines };
}))JS");
        const QJsonObject result = page.evaluate(QStringLiteral("%1(%2, %3)").arg(check,
            QString::fromUtf8(QJsonDocument(sentences).toJson(QJsonDocument::Compact)),
            QString::fromUtf8(QJsonDocument(words).toJson(QJsonDocument::Compact)))).toObject();
        QVERIFY2(!result.isEmpty(), qPrintable(page.lastError()));
        QStringList broken;
        for (const QJsonValue& line : result.value("broken").toArray())
            broken << line.toString();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 20).join('\n')));
        // The sentences did break into lines: the check saw line starts.
        QVERIFY(result.value("lines").toInt() > 100);
        QVERIFY(!session->screenshot("settings-ja-1024x700").isEmpty());
    }
};

ZQA_TEST_CLASS(TestPageJapaneseText)
#include "testpagejapanesetext.moc"
