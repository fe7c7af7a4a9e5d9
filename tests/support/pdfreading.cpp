/*
 * Runs poppler's command-line tools on a PDF and turns what they print or write into values a test
 * can compare. The page text and the word search rest on one parsed list of words and boxes, while
 * the page count and the picture have tools of their own. Nothing is kept between calls: each one
 * that takes a file name starts its tool anew.
 */
#include "pdfreading.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

namespace testsupport {

namespace {

// Waits at most 60 seconds. A tool that can't be started gives empty output, which the callers
// turn into no words or 0 pages.
QByteArray Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}

}  // namespace

void PrintTo(const PdfWord& w, std::ostream* os) {
  *os << "page " << w.page << " \"" << w.text.toStdString() << "\" (" << w.xMin << ", " << w.yMin << ")-("
      << w.xMax << ", " << w.yMax << ")";
}

std::vector<PdfWord> PdfWords(const QString& pdfFile) {
  const QString html = QString::fromUtf8(
      Run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdfFile, QStringLiteral("-")}));
  // One pattern finds both page starts and words, so a single pass in document order can count the
  // pages and number the words by them.
  static const QRegularExpression tag(
      QStringLiteral("<page |<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                     "yMax=\"([0-9.]+)\">([^<]*)</word>"));
  std::vector<PdfWord> words;
  int page = 0;
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    if (m.captured(0) == u"<page ") {
      ++page;
      continue;
    }
    // Reading the text as HTML resolves its entities, such as "&amp;" to "&".
    words.push_back({page, QTextDocumentFragment::fromHtml(m.captured(5)).toPlainText(),
                     m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                     m.captured(4).toDouble()});
  }
  return words;
}

QString PdfPageText(const QString& pdfFile, int page) {
  QStringList texts;
  for (const PdfWord& w : PdfWords(pdfFile)) {
    if (w.page == page) texts << w.text;
  }
  return texts.join(u' ');
}

// The result points into `words`, so it holds only as long as that vector lives unchanged.
const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text, int page) {
  for (const PdfWord& w : words) {
    if (w.text == text && (page == 0 || w.page == page)) return &w;
  }
  return nullptr;
}

int PdfPageCount(const QString& pdfFile) {
  const QString info = QString::fromUtf8(Run(QStringLiteral("pdfinfo"), {pdfFile}));
  static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                        QRegularExpression::MultilineOption);
  const QRegularExpressionMatch m = pages.match(info);
  return m.hasMatch() ? m.captured(1).toInt() : 0;
}

QImage PdfPageImage(const QString& pdfFile, int page, int dpi) {
  QTemporaryDir dir;
  const QString prefix = dir.filePath(QStringLiteral("page"));
  const QString n = QString::number(page);
  Run(QStringLiteral("pdftoppm"),
      {QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"), QString::number(dpi),
       QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdfFile, prefix});
  // With -singlefile the tool adds no page number to the prefix. The image is loaded here, before
  // `dir` removes the file on return.
  return QImage(prefix + QStringLiteral(".png"));
}

}  // namespace testsupport
