/*
 * Declares the tree node that callers see through IPD_XmlElement and that the engine's own reader
 * and writer use directly. Each node owns its children and points back at its parent without
 * owning it; a root has no parent. Copying is disabled because the children have a single owner.
 */
#pragma once
// Internal to the engine: the element tree behind IPD_XmlElement.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/IPD_XmlElement.h"

namespace orvend::engine {

class XmlElementImpl final : public IPD_XmlElement {
public:
    XmlElementImpl(std::string namespacePrefix, std::string tag);
    ~XmlElementImpl() override;
    XmlElementImpl(const XmlElementImpl&) = delete;
    XmlElementImpl& operator=(const XmlElementImpl&) = delete;

    // The qualified name as written: "prefix:tag", or the tag alone.
    std::string QualifiedName() const;
    // In the order the attributes were first set, which is also the order they are written in.
    const std::vector<std::pair<std::string, std::string>>& Attributes() const { return m_attributes; }
    // The index is not checked and must be below ChildCount; GetChild is the form that returns
    // null instead.
    XmlElementImpl* Child(size_t index) const { return m_children[index].get(); }
    size_t ChildCount() const { return m_children.size(); }
    // Appends without the ownership checks of AppendChild (for trees built by the engine).
    XmlElementImpl* AddChild(std::unique_ptr<XmlElementImpl> child);

    void Release() override;
    const char* GetTag() override;
    const char* GetNamespace() override;
    int CountChildren() override;
    IPD_XmlElement* GetChild(int index) override;
    IPD_XmlElement* FindChild(const char* tag) override;
    int AppendChild(IPD_XmlElement* child) override;
    const char* GetAttrString(const char* name) override;
    int GetAttrInt(const char* name) override;
    float GetAttrFloat(const char* name) override;
    int HasAttr(const char* name) override;
    void SetAttrString(const char* name, const char* value) override;
    void SetAttrInt(const char* name, int value) override;
    void SetAttrFloat(const char* name, float value) override;
    int OutputToBuffer(char* buffer, int size) override;

private:
    const std::string* FindAttr(const char* name) const;
    bool IsSelfOrAncestor(const XmlElementImpl* element) const;

    std::string m_prefix;
    std::string m_tag;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<std::unique_ptr<XmlElementImpl>> m_children;
    // Set by AddChild and null for a root; Release and AppendChild both decide by it.
    XmlElementImpl* m_parent = nullptr;
};

}  // namespace orvend::engine
