// The small icons of the results list: the program's own image list and the
// map from an icon key to an index in it, both kept for the life of the
// process and shared by every search window.
//
// The key names what decides the picture: the entry's MIME type (from its
// name, without reading the file), followed by "*S" when the entry is a
// symbolic link, so that a link and an ordinary file of the same type get
// separate images (the link's carries an arrow). Image 0 is the plain file
// icon, shown whenever no better one can be had.
#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

#include <string>
#include <vector>

class ResultItem;

class ResultIconCache {
 public:
  static ResultIconCache& Instance();

  // The key of an entry: MIME type name plus "*S" for a link. The link test
  // reads the entry's own status (lstat on the raw path bytes), never its
  // target.
  static QString KeyFor(const ResultItem& item);

  // The image index for an entry, adding a new image when its key is new.
  int IndexFor(const ResultItem& item);
  const QIcon& Icon(int index) const;
  int Count() const { return static_cast<int>(images_.size()); }

 private:
  ResultIconCache();
  QIcon MakeIcon(const ResultItem& item, const QString& key) const;

  std::vector<QIcon> images_;
  QHash<QString, int> map_;
};
