#pragma once
// Reading back the PDF files that the printing writes, through poppler's
// command-line tools: the words with their boxes (pdftotext -bbox), the
// number of pages (pdfinfo) and a page as a picture (pdftoppm).

#include <QImage>
#include <QString>
#include <ostream>
#include <vector>

namespace testsupport {

// A word of a page; the box in points from the page's top-left corner.
struct PdfWord {
  int page = 0;  // from 1
  QString text;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};
void PrintTo(const PdfWord& w, std::ostream* os);

std::vector<PdfWord> PdfWords(const QString& pdfFile);
// The words of one page, in reading order, joined by blanks.
QString PdfPageText(const QString& pdfFile, int page);
// The first word of the page that equals `text` (page 0: any page); null
// when there is none.
const PdfWord* FindWord(const std::vector<PdfWord>& words, const QString& text, int page = 0);
int PdfPageCount(const QString& pdfFile);
// The page rendered at `dpi` dots per inch (at 144 a dot is 10 twips).
QImage PdfPageImage(const QString& pdfFile, int page, int dpi);

}  // namespace testsupport
