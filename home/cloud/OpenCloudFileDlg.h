#pragma once
// The question before a cloud document opens whose local copy differs from the cloud version:
// in its local-changed form "update the cloud first?", in its cloud-changed form "download the
// cloud version first?". The result is the button: kUpdate, kOpenLocal, kOpenCloud, or 0.
#include <QDialog>

class COpenCloudFileDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { kUpdate = 1725, kOpenLocal = 1726, kOpenCloud = 1727 };
    COpenCloudFileDlg(bool cloudChanged, QWidget* parent);
};
