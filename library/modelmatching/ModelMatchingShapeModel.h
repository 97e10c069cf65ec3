#pragma once

#include "ModelMatchingSettings.h"

#include <HTuple.h>
#include <HalconTypes.h>

#include <memory>
#include <optional>

// One shape model of the vision layer, freed when its last holder lets go. The create
// and search workers share a model through it, so neither can free a model the other is
// still searching with. It knows the settings it was made or read for, so that it is never
// stored beside settings that describe another model.
class ModelMatchingShapeModel {
public:
    explicit ModelMatchingShapeModel(Halcon::Hlong handle, const ModelMatchingSettings* madeFor = nullptr)
        : m_handle(handle)
    {
        if (madeFor)
            m_madeFor = *madeFor;
    }
    ~ModelMatchingShapeModel();

    ModelMatchingShapeModel(const ModelMatchingShapeModel&) = delete;
    ModelMatchingShapeModel& operator=(const ModelMatchingShapeModel&) = delete;

    Halcon::Hlong Id() const { return m_handle; }
    Halcon::HTuple Handle() const { return Halcon::HTuple(m_handle); }
    // Whether settings make this model: the regions and everything else its making reads are
    // those it was made or read for. A model of unknown making counts as theirs.
    bool MadeFor(const ModelMatchingSettings& settings) const
    {
        return !m_madeFor || m_madeFor->MakesSameModelAs(settings);
    }

private:
    Halcon::Hlong m_handle;
    std::optional<ModelMatchingSettings> m_madeFor;
};

using ModelMatchingShapeModelPtr = std::shared_ptr<const ModelMatchingShapeModel>;
