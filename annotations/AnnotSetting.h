#pragma once
// The default properties of one annotation kind, which the creation tools give a new annotation
// and the property panes show and change. Kept per user in the settings section "AnnotSetting\"
// followed by the kind's localised name (so defaults saved under one interface language are not
// found under another). The value names are those the settings have always used.
#include <QString>

class CAnnotSetting {
public:
    // The default colour of a kind (border and fill alike), 0x00BBGGRR.
    static int DefaultKindColor(int kind);
    // The default fill of a kind: none for rectangles and ellipses, which are outlines until the
    // user chooses a fill (a red block hid the text under them); the kind colour otherwise.
    static int DefaultKindFill(int kind);
    // The default opacity of a kind: 0.8 for kinds 0 to 3, 1.0 otherwise.
    static float DefaultKindOpacity(int kind);
    // The settings section of a kind.
    static QString SectionOf(int kind);

    // Reads the ten values of the kind's section; a missing value takes the kind's default (the
    // author keeps what it holds).
    void Load(int kind);
    // Writes all ten values; the opacity as tenths (0.85 is stored as 8 and reads back as 0.8).
    void Save(int kind) const;

    int type = 0;
    int borderWidth = 1;  // "BorderWith"
    int borderEffect = 0;  // "BorderEffect": the border style
    int lineStartStyle = 0;
    int lineEndStyle = 0;
    int borderColor = 255;  // "BoderColor"
    int fillColor = 255;  // "FillColor"; -1 is no fill
    float opacity = 1.0f;
    QString author;
    QString subject;
};
