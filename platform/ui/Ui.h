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
//   ShellTree.h     folder tree over the mapped drives
#pragma once

#include "Application.h"
#include "Form.h"
#include "GraphicButton.h"
#include "Header.h"
#include "HtmlCheckBox.h"
#include "HtmlComboBox.h"
#include "HtmlLabel.h"
#include "HtmlText.h"
#include "ListView.h"
#include "PageControl.h"
#include "Panel.h"
#include "PromptDialog.h"
#include "ShellTree.h"
