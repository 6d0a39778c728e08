#pragma once
// The engine's entry points: initialisation and the headers of every interface and factory.
#include "engine/EngineTypes.h"
#include "engine/IPD_Annot.h"
#include "engine/IPD_AnnotList.h"
#include "engine/IPD_AttachmentMgr.h"
#include "engine/IPD_Bookmark.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Device.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_FapiaoRecg.h"
#include "engine/IPD_DocumentSearch.h"
#include "engine/IPD_Font.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_OfdConverter.h"
#include "engine/IPD_Optimizer.h"
#include "engine/IPD_Outline.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "engine/IPD_PageOrganizer.h"
#include "engine/IPD_PageSnapshot.h"
#include "engine/IPD_ParaUndoItem.h"
#include "engine/IPD_Pause.h"
#include "engine/IPD_ProgressiveRenderer.h"
#include "engine/IPD_RasterDevice.h"
#include "engine/IPD_RenderContext.h"
#include "engine/IPD_SaveProgress.h"
#include "engine/IPD_SheetWriter.h"
#include "engine/IPD_Signer.h"
#include "engine/IPD_XmlElement.h"
#include "engine/PDSDK_Bounds.h"
#include "engine/PDSDK_Crypto.h"
#include "engine/PDSDK_SaveFiles.h"
#include "engine/PDSDK_Thumbnails.h"

// Once at start-up, before any other engine call. The string is reserved for engine options
// and may be null. Returns 0 on success.
int PDF_LoadSDK(const char* initString);

// Once at shut-down, after every engine object has been released.
void PDF_UnLoadSDK();

// True between PDF_LoadSDK and PDF_UnLoadSDK.
bool PDF_IsSDKLoaded();
