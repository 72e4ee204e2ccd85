#pragma once

#include <QSGMaterial>

class QSGTexture;

namespace nolta {

// Materials that meet what is already drawn otherwise than by drawing over it (all colours premultiplied).
// They let a view cut its content to a shape and put the shape and its shadow beneath that content in the
// window itself, with no texture to draw the content into first; the drawn order then is content, cut,
// shape, shadow, which gives the same pixels as shadow, shape, content cut to the shape.
enum class Blend {
    Behind,  // beneath what is there: the colour shows only as far as the pixel is still transparent
    Keep,    // keeps of what is there the fraction given by the colour's alpha; draws nothing itself
};

// Per-vertex colours, like QSGVertexColorMaterial.
class BlendedVertexColorMaterial final : public QSGMaterial {
public:
    explicit BlendedVertexColorMaterial(Blend blend);
    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override;
    int compare(const QSGMaterial* other) const override;

private:
    Blend blend_;
};

// A texture times the node's opacity, like QSGTextureMaterial, drawn behind; linear filtering.
class BehindTextureMaterial final : public QSGMaterial {
public:
    BehindTextureMaterial();
    void setTexture(QSGTexture* texture) { texture_ = texture; }
    QSGTexture* texture() const { return texture_; }
    QSGMaterialType* type() const override;
    QSGMaterialShader* createShader(QSGRendererInterface::RenderMode) const override;
    int compare(const QSGMaterial* other) const override;

private:
    QSGTexture* texture_ = nullptr;
};

}  // namespace nolta
