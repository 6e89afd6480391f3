// The GUI layer of the suite on Qt 6 Widgets.
//
// Qt's own widgets serve wherever Qt has the control (QLineEdit, QProgressBar,
// QGroupBox, QMenu, ...). This layer adds what Qt lacks or names differently:
//
//   Application.h   the application object: main-form rule, run loop, ProcessMessages,
//                   message-pump hook and on-screen dialogs
//   Form.h          a top-level window with a message handle that outlives hiding
//   HtmlText.h      the caption markup: character references, <b>, <u>, <br>, <font color>
//   HtmlLabel.h     label, HtmlCheckBox.h check box and radio button, HtmlComboBox.h
//                   combo box, GraphicButton.h push button, all with such captions
//   Panel.h         container with an optional caption line
//   PageControl.h   pages with hidden tabs, changed in code
//   Header.h        stand-alone resizable header sections above ListView.h, a
//                   report-style multi-selection list with a select/deselect signal
//   PromptDialog.h  the modal prompt and the on-screen presenter of the dialog service
//   ElPromptDialog.h  the prompt dialog component: button set, default and cancel
//                   button, button captions as properties
//   ShellTree.h     folder tree over the mapped drives
//   CheckTree.h     flat tree of check-box items with tags
//   ProgressBar.h   progress bar that clamps its position like the Windows control
//   WindowDrag.h    dragging a (borderless) window by one of its widgets
#pragma once

#include "ui/Application.h"
#include "ui/CheckTree.h"
#include "ui/ElPromptDialog.h"
#include "ui/Form.h"
#include "ui/GraphicButton.h"
#include "ui/Header.h"
#include "ui/HtmlCheckBox.h"
#include "ui/HtmlComboBox.h"
#include "ui/HtmlLabel.h"
#include "ui/HtmlText.h"
#include "ui/ListView.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/ProgressBar.h"
#include "ui/PromptDialog.h"
#include "ui/ShellTree.h"
#include "ui/WindowDrag.h"
