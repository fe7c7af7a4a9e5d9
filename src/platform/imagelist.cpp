/*
 * Keeps icons and their keys in two parallel lists that Add grows together, so one position
 * indexes both.
 */
#include "platform/imagelist.h"

namespace vt {

int ImageList::Add(const QPixmap& picture, const QString& strKey) {
  QPixmap p = picture;
  if (!p.isNull() && p.size() != size_) {
    p = p.scaled(size_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  icons_.append(QIcon(p));
  keys_.append(strKey);
  return static_cast<int>(icons_.size()) - 1;
}

QIcon ImageList::Icon(int position) const {
  if (position < 0 || position >= icons_.size()) return QIcon();
  return icons_[position];
}

int ImageList::Find(const QString& strKey) const {
  // Pictures added without a key hold an empty one, so without this test an empty search would
  // find the first of them.
  if (strKey.isEmpty()) return -1;
  return static_cast<int>(keys_.indexOf(strKey));
}

QString ImageList::Key(int position) const {
  if (position < 0 || position >= keys_.size()) return QString();
  return keys_[position];
}

}  // namespace vt
