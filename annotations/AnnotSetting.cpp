/*
 * Supplies the fallback look of each annotation kind and moves one kind's values between the
 * fields and the settings store. Load asks the DefaultKind functions for the colour, fill and
 * opacity to use where nothing is stored, so a kind that was never saved still gets its usual
 * look. Load and Save build the section through SectionOf and use the same value names, which is
 * what lets one read what the other wrote.
 */
#include "annotations/AnnotSetting.h"

#include "annotations/AnnotKinds.h"
#include "services/AppSettings.h"

namespace {

constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x008000;
constexpr int kLightRed = 0x3636EF;
constexpr int kPurple = 0x800080;
constexpr int kYellow = 0x36EEFF;

}  // namespace

int CAnnotSetting::DefaultKindColor(int kind)
{
    // Kinds not listed, such as 0 or 10, and numbers that are no kind at all come out yellow, so
    // there is an answer for every int.
    switch (kind) {
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 13:
    case 28: return kRed;
    case 11: return kGreen;
    case 12: return kLightRed;
    case 14:
    case 26: return kPurple;
    default: return kYellow;
    }
}

int CAnnotSetting::DefaultKindFill(int kind)
{
    // -1 cannot be mistaken for a colour, since 0x00BBGGRR leaves the top byte zero. Kind 5 gives
    // -1, kind 7 gives red.
    return (kind == 5 || kind == 6) ? -1 : DefaultKindColor(kind);
}

float CAnnotSetting::DefaultKindOpacity(int kind)
{
    return (kind >= 0 && kind <= 3) ? 0.8f : 1.0f;
}

QString CAnnotSetting::SectionOf(int kind)
{
    return QStringLiteral("AnnotSetting\\") + GetAnnotKindName(kind);
}

void CAnnotSetting::Load(int kind)
{
    const CAppSettings settings;
    const QString section = SectionOf(kind);
    type = settings.GetInt(section, QStringLiteral("Type"), kind);
    // The spelling of this name and of "BoderColor" must stay the same here and in Save; under
    // another name the values already stored would not be found.
    borderWidth = settings.GetInt(section, QStringLiteral("BorderWith"), 1);
    borderEffect = settings.GetInt(section, QStringLiteral("BorderEffect"), 0);
    lineStartStyle = settings.GetInt(section, QStringLiteral("LineStartStyle"), 0);
    lineEndStyle = settings.GetInt(section, QStringLiteral("LineEndStyle"), 0);
    borderColor = settings.GetInt(section, QStringLiteral("BoderColor"), DefaultKindColor(kind));
    fillColor = settings.GetInt(section, QStringLiteral("FillColor"), DefaultKindFill(kind));
    // The store holds whole tenths: for kind 2 the fallback is 0.8 * 10 = 8, which the division
    // below turns back into 0.8.
    const int tenths = settings.GetInt(section, QStringLiteral("Opacity"), int(DefaultKindOpacity(kind) * 10));
    opacity = float(tenths) / 10.0f;
    author = settings.GetString(section, QStringLiteral("Author"), author);
    subject = settings.GetString(section, QStringLiteral("Subject"), QString());
}

void CAnnotSetting::Save(int kind) const
{
    CAppSettings settings;
    const QString section = SectionOf(kind);
    settings.WriteInt(section, QStringLiteral("Type"), type);
    settings.WriteInt(section, QStringLiteral("BorderWith"), borderWidth);
    settings.WriteInt(section, QStringLiteral("BorderEffect"), borderEffect);
    settings.WriteInt(section, QStringLiteral("LineStartStyle"), lineStartStyle);
    settings.WriteInt(section, QStringLiteral("LineEndStyle"), lineEndStyle);
    settings.WriteInt(section, QStringLiteral("BoderColor"), borderColor);
    settings.WriteInt(section, QStringLiteral("FillColor"), fillColor);
    settings.WriteInt(section, QStringLiteral("Opacity"), int(opacity * 10));
    // An empty author or subject is stored as such, not removed.
    settings.WriteString(section, QStringLiteral("Author"), author.isNull() ? QStringLiteral("") : author);
    settings.WriteString(section, QStringLiteral("Subject"), subject.isNull() ? QStringLiteral("") : subject);
}
