// SPDX-License-Identifier: GPL-3.0-or-later

// XPM through Qt's writer, its array named after the file.

#include "Encoders.h"
#include "PictureWriter.h"
#include "Runtime.h"

#include <QIODevice>
#include <QImage>
#include <QImageWriter>

#include <string>
#include <string_view>
#include <utility>

namespace {

// ---- XPM ----
// Qt's XPM writer keeps every colour exact but names the C array "dummy"
// whatever the file is called: the name is put right on the way to the
// device, where the array's declaration passes, before the pixels.

// Passes the writer's bytes on to the device, with the array's name in
// its declaration replaced by another.
class XpmNamingDevice : public QIODevice {
public:
    XpmNamingDevice(QIODevice& target, std::string name) : FTarget(target), FName(std::move(name))
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Whether the declaration passed and took the name: until then the
    // device holds the bytes back.
    bool Named() const { return FNamed; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override
    {
        if (FNamed)
            return PassOn(std::string_view(data, static_cast<size_t>(length))) ? length : -1;
        FHead.append(data, static_cast<size_t>(length));
        // The declaration ends its line: "static char *dummy[]={".
        const size_t brackets = FHead.find("[]");
        if (brackets == std::string::npos || FHead.find('\n', brackets) == std::string::npos)
            return FHead.size() > kLongestHead ? -1 : length;  // a head of another shape: refused
        size_t start = brackets;
        while (start > 0 && IsIdentifierChar(FHead[start - 1]))
            --start;
        if (start == brackets)
            return -1;
        FHead.replace(start, brackets - start, FName);
        FNamed = true;
        return PassOn(FHead) ? length : -1;
    }

private:
    static constexpr size_t kLongestHead = 4096;
    static bool IsIdentifierChar(char c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    }
    bool PassOn(std::string_view bytes)
    {
        return FTarget.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
    }

    QIODevice& FTarget;
    std::string FName;
    std::string FHead;
    bool FNamed = false;
};

}  // namespace

void EncodeXpm(const QImage& image, QIODevice& device, const std::string& fileName)
{
    XpmNamingDevice named(device, XpmArrayName(fileName));
    QImageWriter writer(&named, "xpm");
    const bool written = writer.write(image);
    if (written && named.Named())
        return;
    if (!named.Named())
        throw EInvalidGraphic("Cannot write XPM: no array declaration to name");
    throw EFCreateError("Cannot write the XPM file");
}

std::string XpmArrayName(const std::string& fileName)
{
    const size_t slash = fileName.find_last_of('/');
    std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    const size_t dot = base.find_last_of('.');
    if (dot != std::string::npos)
        base.erase(dot);
    std::string name;
    for (const char c : base) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) == 0x80)
            continue;  // a UTF-8 character's further bytes: one "_" for the whole character
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        name += kept ? c : '_';
    }
    if (name.empty())
        return "xpm";
    // Names that start with "_" are the C implementation's at file scope.
    if (!((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= 'A' && name[0] <= 'Z')))
        name = "xpm_" + name;
    // A name that holds "__" is the implementation's in C++: each run of
    // "_" becomes one.
    std::string single;
    for (const char c : name)
        if (c != '_' || single.empty() || single.back() != '_')
            single += c;
    name = std::move(single);
    // The array is included into C and C++ sources alike: no keyword of
    // either, and not "main", which C++ keeps for the program's function.
    if (name == "main")
        return name + "_";
    static const std::string_view keywords[] = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case",
        "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval",
        "constexpr", "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype",
        "default", "delete", "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern",
        "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new",
        "noexcept", "not", "not_eq", "nullptr", "operator", "or", "or_eq", "private", "protected", "public",
        "register", "reinterpret_cast", "requires", "restrict", "return", "short", "signed", "sizeof", "static",
        "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local", "throw", "true",
        "try", "typedef", "typeid", "typename", "typeof", "typeof_unqual", "union", "unsigned", "using",
        "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq"};
    for (const std::string_view keyword : keywords)
        if (name == keyword)
            return name + "_";
    return name;
}
