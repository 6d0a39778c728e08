#pragma once
// The built-in module "EditContent": makes the "EditPara" tool (text, images and paths) and the
// "AddImage" tool, registers them, the text-format target and the commands of the Edit tab that
// are not tool switches of the page view ("add text", "add image").
#include "contracts/BuiltinModule.h"
#include "contracts/ICommandHandler.h"

class CAddImageTool;
class CEditParaTool;

class CEditContentModule : public CBuiltinModule, public ICommandHandler {
public:
    CEditContentModule() : CBuiltinModule("EditContent") {}
    ~CEditContentModule() override;
    void Init() override;

    CEditParaTool* EditTool() const { return m_editTool; }
    CAddImageTool* ImageTool() const { return m_imageTool; }

    // ICommandHandler: "add text" makes "EditPara" current in add-text mode, "add image" toggles
    // the "AddImage" tool.
    bool ExecuteCommand(IDocument* document, unsigned commandId) override;
    bool UpdateCommandState(IDocument* document, unsigned commandId, bool* enabled, bool* checked) override;

private:
    CEditParaTool* m_editTool = nullptr;
    CAddImageTool* m_imageTool = nullptr;
};

IModule* CreateEditContentModule(IHost* host);
