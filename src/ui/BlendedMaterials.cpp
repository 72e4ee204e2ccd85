/*
 * Implements two scene graph materials that reuse Qt Quick's shaders and change only how their
 * output meets the pixels already drawn. The renderer uses type() and compare() to tell which
 * nodes can share a shader and a batch, and createShader() to build the shader, whose update
 * methods then supply uniforms, texture and blend factors. The blend is fixed when a shader is
 * built, so each blend needs a material type of its own.
 */
#include "ui/BlendedMaterials.h"

#include <QSGMaterialShader>
#include <QSGTexture>

#include <cstring>

namespace nolta {

namespace {

// Qt Quick's own shaders of its vertex-colour and texture materials: the same vertex and fragment work,
// only the blending differs. Both take the matrix and then the opacity in their uniform block.
const QString shaders = QStringLiteral(":/qt-project.org/scenegraph/shaders_ng/");

class Shader : public QSGMaterialShader {
public:
    Shader(const char* name, Blend blend) : blend_(blend)
    {
        setShaderFileName(VertexStage, shaders + QLatin1String(name) + QLatin1String(".vert.qsb"));
        setShaderFileName(FragmentStage, shaders + QLatin1String(name) + QLatin1String(".frag.qsb"));
        // Without this flag the renderer does not call updateGraphicsPipelineState(), and the
        // usual blending would apply.
        setFlag(UpdatesGraphicsPipelineState);
    }

    bool updateUniformData(RenderState& state, QSGMaterial*, QSGMaterial*) override
    {
        QByteArray* data = state.uniformData();
        bool changed = false;
        if (state.isMatrixDirty()) {
            const QMatrix4x4 matrix = state.combinedMatrix();
            // The matrix is 16 floats, 64 bytes at the start of the block; the opacity follows at
            // offset 64. Parts that are not dirty keep their earlier bytes.
            std::memcpy(data->data(), matrix.constData(), 64);
            changed = true;
        }
        if (state.isOpacityDirty()) {
            const float opacity = state.opacity();
            std::memcpy(data->data() + 64, &opacity, 4);
            changed = true;
        }
        return changed;
    }

    bool updateGraphicsPipelineState(RenderState&, GraphicsPipelineState* ps, QSGMaterial*, QSGMaterial*) override
    {
        ps->blendEnable = true;
        if (blend_ == Blend::Behind) {
            // The result is colour * (1 - alpha there) + what is there. A pixel with alpha 0.25
            // takes 0.75 of the colour, an opaque one takes nothing.
            ps->srcColor = GraphicsPipelineState::OneMinusDstAlpha;
            ps->dstColor = GraphicsPipelineState::One;
        } else {
            // The result is what is there * the colour's alpha: 0.5 halves it, 1 leaves it alone
            // and 0 clears it.
            ps->srcColor = GraphicsPipelineState::Zero;
            ps->dstColor = GraphicsPipelineState::SrcAlpha;
        }
        return true;
    }

private:
    Blend blend_;
};

class TextureShader final : public Shader {
public:
    TextureShader() : Shader("texture", Blend::Behind) {}

    void updateSampledImage(RenderState& state, int binding, QSGTexture** texture, QSGMaterial* material,
                            QSGMaterial*) override
    {
        // The cast holds because only BehindTextureMaterial creates this shader.
        QSGTexture* t = static_cast<BehindTextureMaterial*>(material)->texture();
        if (binding != 1 || !t) {
            return;
        }
        t->setFiltering(QSGTexture::Linear);
        // Pending uploads must be queued here, before the draw that samples the texture.
        t->commitTextureOperations(state.rhi(), state.resourceUpdateBatch());
        *texture = t;
    }
};

}  // namespace

// The flag has the renderer treat the node as not opaque and keep its place in the drawing order,
// on which both blends depend.
BlendedVertexColorMaterial::BlendedVertexColorMaterial(Blend blend) : blend_(blend) { setFlag(Blending); }

QSGMaterialType* BlendedVertexColorMaterial::type() const
{
    // The address of each static is the identity of a type. With one shared type, the shader built
    // for one blend would also be used for the other.
    static QSGMaterialType behind;
    static QSGMaterialType keep;
    return blend_ == Blend::Behind ? &behind : &keep;
}

QSGMaterialShader* BlendedVertexColorMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new Shader("vertexcolor", blend_);
}

int BlendedVertexColorMaterial::compare(const QSGMaterial*) const { return 0; }  // the type tells the blend

BehindTextureMaterial::BehindTextureMaterial() { setFlag(Blending); }

QSGMaterialType* BehindTextureMaterial::type() const
{
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader* BehindTextureMaterial::createShader(QSGRendererInterface::RenderMode) const
{
    return new TextureShader;
}

// Equal textures give 0 and can be batched; the pointer order only gives the renderer a consistent
// way to sort the others.
int BehindTextureMaterial::compare(const QSGMaterial* other) const
{
    const QSGTexture* a = texture_;
    const QSGTexture* b = static_cast<const BehindTextureMaterial*>(other)->texture_;
    return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace nolta
