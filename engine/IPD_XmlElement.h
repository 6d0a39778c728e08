#pragma once
// A small XML element tree: tag, ordered attributes and child elements.

// Names are narrow (ASCII) and attribute values UTF-8. A tree is released through its root;
// children belong to their parent. Used by one thread at a time.
class IPD_XmlElement {
public:
    // Frees the element and its children. Does nothing for an element that belongs to a parent.
    virtual void Release() = 0;

    // The tag without namespace prefix, and the prefix ("" when none).
    virtual const char* GetTag() = 0;
    virtual const char* GetNamespace() = 0;

    virtual int CountChildren() = 0;
    // The child at index (owned by this element), or null when out of range.
    virtual IPD_XmlElement* GetChild(int index) = 0;
    // The first child whose tag equals tag exactly, or null.
    virtual IPD_XmlElement* FindChild(const char* tag) = 0;
    // Appends child, which must have no parent yet, and takes ownership of it. Returns 0 on
    // success, non-zero (nothing changed) for null, this element, one of its ancestors or an
    // element that already has a parent.
    virtual int AppendChild(IPD_XmlElement* child) = 0;

    // Attribute values: an absent attribute reads as "" or 0; a text that is not a number reads
    // as 0. The string stays valid until the attribute changes or the element is released.
    virtual const char* GetAttrString(const char* name) = 0;
    virtual int GetAttrInt(const char* name) = 0;
    virtual float GetAttrFloat(const char* name) = 0;
    virtual int HasAttr(const char* name) = 0;

    // Set or replace an attribute; a new attribute goes after the existing ones.
    virtual void SetAttrString(const char* name, const char* value) = 0;
    virtual void SetAttrInt(const char* name, int value) = 0;
    virtual void SetAttrFloat(const char* name, float value) = 0;

    // The tree as UTF-8 XML text without declaration or terminating zero. With a null buffer or
    // size -1: returns the number of bytes needed. Otherwise writes them when size is large
    // enough and returns their number, or returns -1 and writes nothing.
    virtual int OutputToBuffer(char* buffer, int size) = 0;

protected:
    virtual ~IPD_XmlElement() = default;
};

// A new element: namespacePrefix may be null or empty; tag must not be empty (null otherwise).
// A prefix is written as "prefix:tag".
IPD_XmlElement* PDSDK_NewXmlElement(const char* namespacePrefix, const char* tag);

// Parses an XML text in UTF-8, or UTF-16 / UTF-32 with a byte-order mark or an XML declaration
// that names it. Returns the root element, or null for empty or malformed input.
IPD_XmlElement* PDSDK_ParseXmlFromBuf(const void* bytes, int length);
