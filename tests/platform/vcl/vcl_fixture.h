#pragma once

// Every test of the layer runs on the real widgets (headless): the application is started
// once, texts are measured with fixed metrics, and forms a test leaves behind are freed.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/vcl/tapplication.h"
#include "platform/vcl/text_convert.h"
#include "platform/vcl/text_metrics.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tscreen.h"

class TVclTest : public ::testing::Test {
protected:
    void SetUp() override {
        start_application();
        metrics_ = std::make_unique<TScopedFixedMetrics>(7, 15);
        record_beeps(&beeps);
        Application->OnException = [this](TObject*, const String& message) { failures.push_back(message); };
    }
    void TearDown() override {
        Application->OnException = nullptr;
        Application->OnIdle = nullptr;
        Application->OnMessage = nullptr;
        record_beeps(nullptr);
        while (!TForm::Forms().empty())
            destroy_object(TForm::Forms().back());
        Application->ProcessMessages();
        Application->ClearTerminated();
        Screen->ClearTestSettings();
        metrics_.reset();
    }

    std::vector<unsigned> beeps;
    std::vector<String> failures;

private:
    std::unique_ptr<TScopedFixedMetrics> metrics_;
};

// A form with its own class name, built in two phases like every form of the system.
class TSampleForm : public TForm {
public:
    explicit TSampleForm(TComponent* owner) : TForm(owner) {}
    String ClassName() const override { return u"TSampleForm"; }
    void PublishHandlers() override {
        TForm::PublishHandlers();
        Publish(u"FormShow", TNotifyEvent([this](TObject*) { ++shows; }));
        Publish(u"pOkClick", TNotifyEvent([this](TObject*) { SetModalResult(mrOk); }));
        Publish(u"pCancelClick", TNotifyEvent([this](TObject*) { SetModalResult(mrCancel); }));
    }
    void ReadLayouts() override {}
    int shows = 0;
};
