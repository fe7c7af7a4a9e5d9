#pragma once
// ImageList: a list of small pictures of one size that menus, toolbars,
// list views and tree views address by number, some of them also by a key.
//
// Positions count from 0, as the menus and toolbars address them
// (Icon(0) is the first picture); list views count their small icons from 1
// (their icon n is position n - 1; Icons() is the list to hand them).

#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QSize>
#include <QString>

namespace vt {

class ImageList {
 public:
  explicit ImageList(QSize size = QSize(16, 16)) : size_(size) {}

  QSize ImageSize() const { return size_; }

  // Adds a picture at the end (scaled to the list's size when it differs)
  // and returns its position.
  int Add(const QPixmap& picture, const QString& strKey = QString());
  int Count() const { return static_cast<int>(icons_.size()); }

  // The picture at a position; a null icon outside the list.
  QIcon Icon(int position) const;
  // The position of the picture with the key, -1 when none has it.
  int Find(const QString& strKey) const;
  // The picture with the key; a null icon when none has it.
  QIcon Icon(const QString& strKey) const { return Icon(Find(strKey)); }
  QString Key(int position) const;

  const QList<QIcon>& Icons() const { return icons_; }

 private:
  QSize size_;
  QList<QIcon> icons_;
  QList<QString> keys_;
};

}  // namespace vt
