#pragma once
// clsAnimControl: a silent video clip played in a host window, as the
// downloader shows one while it fetches. The control is a child widget made
// on the host and fitted to it; it plays the frames of an AVI clip of 8-bit
// frames, uncompressed or RLE8 (vt::AviClip), on a timer of the clip's frame
// time.
//
//   clsAnimControl anim;
//   anim.SetAutoPlay(true);
//   anim.SetCentre(true);
//   anim.SetTransparent(true);
//   anim.SetResourceId(101);
//   anim.SetOwner(picAnimation);   // makes the control and starts the clip
//
// The clip comes from a file (Filename), from the program's own resources
// (ResourceId with no ResourceFileName: the clip ":/avi/<id>.avi"), or from
// a resource file of Qt's binary format (ResourceFileName, an .rcc file
// holding "avi/<id>.avi"), which stands for another module's resources.
//
// Failures raise 45001 "Could not create Animation Control.", 45002 when a
// clip cannot be opened ("Failed to open the file '<name>'", "Failed to open
// the AVI from the resource <id>") and 45003 when a resource file cannot be
// loaded ("Failed to load the resource library '<name>'"); the instance
// stays usable, without a clip.

#include <QPointer>
#include <QString>
#include <QWidget>

namespace vt {
class AviClip;
}

class clsAnimControl {
 public:
  clsAnimControl();
  ~clsAnimControl();
  clsAnimControl(const clsAnimControl&) = delete;
  clsAnimControl& operator=(const clsAnimControl&) = delete;

  static constexpr qint32 kErrCreate = 45001;
  static constexpr qint32 kErrOpen = 45002;
  static constexpr qint32 kErrLibrary = 45003;

  // Plays frames From .. To_ (-1: the last frame), `Repeat` times (-1:
  // endlessly). Only while a clip is loaded.
  void StartPlay(qint16 From = 0, qint16 To_ = -1, qint32 Repeat = -1);
  // Stops at the frame shown. Only while a clip is loaded.
  void StopPlay();

  // Setting one of the three sources closes the clip and opens the new one
  // (once the control exists). A file clears the resource; a resource id or
  // resource file clears the file.
  const QString& Filename() const { return strFilename_; }
  void SetFilename(const QString& value);
  qint32 ResourceId() const { return lngResourceId_; }
  void SetResourceId(qint32 value);
  const QString& ResourceFileName() const { return strResourceFile_; }
  void SetResourceFileName(const QString& value);

  // The host: makes the control on it (fitted to its inside) and opens the
  // clip. A null host is ignored.
  QWidget* Owner() const { return owner_; }
  void SetOwner(QWidget* value);

  // Styles: the colour of the clip's first pixel shows the host through it;
  // the frame is centred in the control (else at its top left); the clip
  // plays endlessly as soon as it is opened. A change re-makes an existing
  // control without a clip; the next change of a source or of the host
  // opens it again.
  bool Transparent() const { return blnTransparent_; }
  void SetTransparent(bool value);
  bool Centre() const { return blnCentre_; }
  void SetCentre(bool value);
  bool AutoPlay() const { return blnAutoPlay_; }
  void SetAutoPlay(bool value);

  // Size in pixels of the control as measured right after the last opening
  // (the clip's frame, or with Centre the host's inside).
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The control, null while none exists.
  QWidget* hwnd() const;

  // State, for those who watch the control.
  bool ClipLoaded() const { return blnLoaded_; }
  bool Playing() const;
  int CurrentFrame() const;

 private:
  class Control;

  void CreateControl();
  void DestroyControl();
  void OpenClip();
  void CloseClip();
  void ChangeStyle(bool& field, bool value);

  QString strFilename_;
  qint32 lngResourceId_ = 0;
  QString strResourceFile_;
  QPointer<QWidget> owner_;
  bool blnTransparent_ = false;
  bool blnCentre_ = false;
  bool blnAutoPlay_ = false;
  QPointer<Control> control_;
  bool blnLoaded_ = false;
  QString resourceRoot_;  // where a loaded resource file is mapped; "" none
  int width_ = 0;
  int height_ = 0;
};
