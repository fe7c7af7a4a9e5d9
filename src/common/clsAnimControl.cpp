/*
 * Plays an AVI clip, read from a file or a Qt resource, in a child widget laid over an owner
 * widget. The setters store the clip's source and then try to open it; until an owner is set there
 * is no inner control, so the source just waits and SetOwner opens it. Opening decodes the frames
 * into the control, whose timer then steps through them and repaints. Closing the old clip must
 * come before its source fields change, because the cleanup still reads them.
 */
#include "common/clsAnimControl.h"

#include <QFileInfo>
#include <QPainter>
#include <QResource>
#include <QTimer>
#include <QUuid>

#include "platform/aviclip.h"
#include "platform/vberror.h"

// The clips are compiled into this library: registered once, on first use
// (outside any namespace, as the resource's registration function is).
static int RegisterClips() {
  // Resources linked in from a static library may not register themselves, so this is called
  // explicitly before a built-in clip is read.
  Q_INIT_RESOURCE(anim);
  return 0;
}

static void InitResources() {
  static const int done = RegisterClips();
  (void)done;
}

// The control: the frames of the loaded clip, painted one at a time.
class clsAnimControl::Control : public QWidget {
 public:
  Control(QWidget* host, bool centre, bool transparent)
      : QWidget(host), centre_(centre), transparent_(transparent) {
    setObjectName(QStringLiteral("AnimControl"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The timer is both a member and a child. Members are destroyed before QWidget deletes its
    // children, and the timer then leaves the parent's list, so it is not deleted twice.
    timer_.setParent(this);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
  }

  void SetClip(const vt::AviClip& clip) {
    Stop();
    frames_.clear();
    QRgb clear = 0;
    bool haveClear = false;
    for (int i = 0; i < clip.FrameCount(); ++i) {
      QImage img = clip.Frame(i);
      if (transparent_) {
        // The clip's back colour (its first frame's top-left pixel) shows
        // the host through it.
        if (!haveClear) {
          clear = img.color(img.pixelIndex(0, 0));
          haveClear = true;
        }
        QList<QRgb> table = img.colorTable();
        for (QRgb& c : table) {
          // Every palette entry of that colour becomes transparent, not just the pixel's own
          // index, since a palette may hold the same colour twice.
          if (c == clear) c = qRgba(0, 0, 0, 0);
        }
        img.setColorTable(table);
        img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      } else {
        img = img.convertToFormat(QImage::Format_RGB32);
      }
      frames_.append(img);
    }
    frameSize_ = clip.FrameSize();
    timer_.setInterval(clip.FrameMs());
    // The old index could lie past the end of a shorter new clip, and painting reads the frame at
    // this index.
    current_ = 0;
    update();
  }

  void ClearClip() {
    Stop();
    frames_.clear();
    update();
  }

  QSize FrameSize() const { return frameSize_; }

  // Limits the range to the frames there are: with 10 frames, from 3 and to -1 plays 3 to 9, and a
  // `to` below `from` shows `from` alone. A repeat of 0 shows the first frame without starting the
  // timer; -1 loops endlessly.
  void Play(int from, int to, qint32 repeat) {
    if (frames_.isEmpty()) return;
    const int last = static_cast<int>(frames_.size()) - 1;
    from_ = std::clamp(from, 0, last);
    to_ = to < 0 ? last : std::clamp(to, from_, last);
    repeatLeft_ = repeat;
    current_ = from_;
    update();
    if (repeat == 0) return;
    timer_.start();
  }

  void Stop() { timer_.stop(); }
  bool Playing() const { return timer_.isActive(); }
  int Current() const { return current_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (frames_.isEmpty()) return;
    QPainter g(this);
    const QImage& img = frames_.at(current_);
    QPoint at(0, 0);
    // A 60-pixel frame in a 100-pixel control starts at 20; a larger frame gets a negative offset
    // and is cropped on both sides.
    if (centre_) at = QPoint((width() - img.width()) / 2, (height() - img.height()) / 2);
    g.drawImage(at, img);
  }

 private:
  void Step() {
    if (current_ < to_) {
      // The count drops only at the end of the range. With repeat 2, the first end leaves 1 and
      // starts again, the second leaves 0 and stops on the last frame.
      ++current_;
    } else if (repeatLeft_ == -1 || --repeatLeft_ > 0) {
      current_ = from_;
    } else {
      timer_.stop();
      return;
    }
    update();
  }

  bool centre_;
  bool transparent_;
  QList<QImage> frames_;
  QSize frameSize_;
  QTimer timer_;
  int current_ = 0;
  int from_ = 0;
  int to_ = 0;
  qint32 repeatLeft_ = 0;
};

clsAnimControl::clsAnimControl() = default;

clsAnimControl::~clsAnimControl() { DestroyControl(); }

QWidget* clsAnimControl::hwnd() const { return control_.data(); }
bool clsAnimControl::Playing() const { return control_ != nullptr && control_->Playing(); }
int clsAnimControl::CurrentFrame() const { return control_ != nullptr ? control_->Current() : 0; }

void clsAnimControl::StartPlay(qint16 From, qint16 To_, qint32 Repeat) {
  if (!blnLoaded_ || control_ == nullptr) return;
  control_->Play(From, To_, Repeat);
}

void clsAnimControl::StopPlay() {
  if (!blnLoaded_ || control_ == nullptr) return;
  control_->Stop();
}

void clsAnimControl::SetFilename(const QString& value) {
  CloseClip();
  lngResourceId_ = 0;
  strResourceFile_.clear();
  strFilename_ = value;
  OpenClip();
}

void clsAnimControl::SetResourceId(qint32 value) {
  CloseClip();
  strFilename_.clear();
  lngResourceId_ = value;
  OpenClip();
}

void clsAnimControl::SetResourceFileName(const QString& value) {
  CloseClip();
  strFilename_.clear();
  strResourceFile_ = value;
  OpenClip();
}

void clsAnimControl::SetOwner(QWidget* value) {
  if (value == nullptr) return;
  owner_ = value;
  CreateControl();
  OpenClip();
}

void clsAnimControl::ChangeStyle(bool& field, bool value) {
  if (field == value) return;
  field = value;
  if (control_ != nullptr) CreateControl();
}

void clsAnimControl::SetTransparent(bool value) { ChangeStyle(blnTransparent_, value); }
void clsAnimControl::SetCentre(bool value) { ChangeStyle(blnCentre_, value); }
void clsAnimControl::SetAutoPlay(bool value) { ChangeStyle(blnAutoPlay_, value); }

void clsAnimControl::CreateControl() {
  if (control_ != nullptr) DestroyControl();
  if (owner_ == nullptr) {
    vt::Raise(kErrCreate, QStringLiteral("Could not create Animation Control."));
  }
  control_ = new Control(owner_, blnCentre_, blnTransparent_);
  control_->setGeometry(owner_->contentsRect());
  control_->show();
}

void clsAnimControl::DestroyControl() {
  if (control_ == nullptr) return;
  CloseClip();
  control_->hide();
  delete control_.data();
  control_ = nullptr;
}

void clsAnimControl::OpenClip() {
  if (control_ == nullptr) return;
  vt::AviClip clip;
  if (lngResourceId_ != 0) {
    QString root = QStringLiteral(":");
    if (!strResourceFile_.isEmpty()) {
      // A fresh root for each registration keeps the file's paths apart from the built-in clips
      // and from other controls. Clip 101 is then read from /avi/101.avi below that root.
      const QString mapRoot = QStringLiteral("/vt-anim-") + QUuid::createUuid().toString(QUuid::Id128);
      if (!QFileInfo(strResourceFile_).isFile() || !QResource::registerResource(strResourceFile_, mapRoot)) {
        vt::Raise(kErrLibrary,
                  QStringLiteral("Failed to load the resource library '") + strResourceFile_ + u'\'');
      }
      // Recorded before the clip is loaded, so that if loading fails the next CloseClip still
      // unregisters the file.
      resourceRoot_ = mapRoot;
      root += mapRoot;
    } else {
      InitResources();
    }
    if (!clip.LoadFile(root + QStringLiteral("/avi/") + QString::number(lngResourceId_) +
                       QStringLiteral(".avi"))) {
      vt::Raise(kErrOpen, QStringLiteral("Failed to open the AVI from the resource ") +
                              QString::number(lngResourceId_));
    }
  } else if (!strFilename_.isEmpty()) {
    if (!clip.LoadFile(strFilename_)) {
      vt::Raise(kErrOpen, QStringLiteral("Failed to open the file '") + strFilename_ + u'\'');
    }
  } else {
    return;
  }
  control_->SetClip(clip);
  control_->show();
  // Without centring the control takes the frame's size, else it keeps the
  // host's; then it is fitted to the host again.
  const QSize measured = blnCentre_ ? control_->size() : clip.FrameSize();
  width_ = measured.width();
  height_ = measured.height();
  if (owner_ != nullptr) control_->setGeometry(owner_->contentsRect());
  blnLoaded_ = true;
  // Plays from the first frame to the last, endlessly.
  if (blnAutoPlay_) control_->Play(0, -1, -1);
}

void clsAnimControl::CloseClip() {
  if (control_ != nullptr) {
    control_->ClearClip();
    control_->hide();
  }
  if (!resourceRoot_.isEmpty()) {
    // Unregistering needs the same file name and root as the registration.
    QResource::unregisterResource(strResourceFile_, resourceRoot_);
    resourceRoot_.clear();
  }
  blnLoaded_ = false;
}
