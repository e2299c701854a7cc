#pragma once

#include <QByteArray>

namespace corbelan::hostile {

// Flat property lists of many elements, in the form a hostile file would take to stay small: the
// readers must take time and memory in proportion to the elements, never more.

// What each element of a binary array is.
enum class Elements {
    Shared,   // every element refers to one integer object: about a byte an element
    Distinct, // each element is an integer object of its own
};

// A binary list whose top object is an array of `count` integers.
[[nodiscard]] QByteArray binaryArray(int count, Elements elements);
// A binary list whose top object is a dictionary of `count` entries, each with a key of its own
// ("k0", "k1", ...) or all with the one key "k", and the integer 1 as every value.
[[nodiscard]] QByteArray binaryDictionary(int count, Elements keys);

// An XML list whose top value is an array of `count` elements <integer>N</integer>.
[[nodiscard]] QByteArray xmlArray(int count);
// An XML list whose top value is a dictionary of `count` entries, each with a key of its own.
[[nodiscard]] QByteArray xmlDictionary(int count);

// One long construct of `bytes` bytes in an otherwise small XML list whose value is <true/>, or,
// for character data, a string holding it.
enum class Construct { Comment, ProcessingInstruction, CharacterData };
[[nodiscard]] QByteArray xmlWithLong(Construct construct, qsizetype bytes);

// An XML list whose one element carries `count` attributes (a0="1" a1="1" ...); Qt's parser
// compares each attribute with every one before it.
enum class AttributesOn { Plist, Dictionary, Key };
[[nodiscard]] QByteArray xmlWithAttributes(AttributesOn element, int count);
// An XML list whose internal subset declares `count` attributes with defaults for its key element.
[[nodiscard]] QByteArray xmlWithDeclaredAttributes(int count);
// An XML list whose top value is an array of `count` strings, each tag carrying `attributes`
// attributes: many start tags, each as long as a reader may allow.
[[nodiscard]] QByteArray xmlArrayOfAttributedStrings(int count, int attributes);

} // namespace corbelan::hostile
