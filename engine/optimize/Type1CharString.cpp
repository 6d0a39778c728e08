#include "engine/optimize/Type1CharString.h"

#include "engine/optimize/Type1Interpreter.h"
#include "engine/optimize/Type2Writer.h"

namespace orvend::engine::optimize {

bool Type1CharString::Convert(const std::string& charString, const std::vector<std::string>& subrs,
                              const std::map<std::string, std::string>& glyphs, Type2* out)
{
    Type1Interpreter drawn(subrs, glyphs);
    if (!drawn.Run(charString))
        return false;
    *out = Type2{};
    out->width = drawn.Width();
    return Type2Writer(drawn).Write(&out->code, &out->widthAt);
}

std::string Type1CharString::Number(int64_t fixed)
{
    return Type2Writer::Number(fixed);
}

}  // namespace orvend::engine::optimize
